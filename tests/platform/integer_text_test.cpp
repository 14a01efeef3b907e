// The one decimal integer reader: blanks, signs, what follows the digits,
// overflow and empty text, under each set of rules its callers use.
#include "platform/integer_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::platform {
namespace {

constexpr std::optional<int64_t> kNone = std::nullopt;

struct Case {
  const char* text;
  std::optional<int64_t> leading_integer;  // kLeadingInteger, as int32_t
  std::optional<int64_t> whole_number;     // kWholeNumber, as int64_t
  std::optional<int64_t> leading_digits;   // kLeadingDigits, as int64_t
};

const Case kCases[] = {
    {"42", 42, 42, 42},
    {"0", 0, 0, 0},
    {"007", 7, 7, 7},
    {"", kNone, kNone, kNone},
    // Signs.
    {"-1", -1, kNone, kNone},
    {"+5", 5, kNone, kNone},
    {"-", kNone, kNone, kNone},
    {"- 3", kNone, kNone, kNone},
    {"--3", kNone, kNone, kNone},
    {"-0", 0, kNone, kNone},
    // Leading white space: space, tab, line ends, vertical tab, form feed.
    {"  42", 42, kNone, kNone},
    {"\t\r\n\v\f-8", -8, kNone, kNone},
    {"   ", kNone, kNone, kNone},
    // What follows the digits.
    {"12abc", 12, kNone, 12},
    {"1.9", 1, kNone, 1},
    {"5 ", 5, kNone, 5},
    {"0x10", 0, kNone, 0},
    {"abc", kNone, kNone, kNone},
    {".5", kNone, kNone, kNone},
    // Overflow: clamped to the type's range.
    {"2147483647", INT32_MAX, 2147483647, 2147483647},
    {"2147483648", INT32_MAX, 2147483648, 2147483648},
    {"-2147483648", INT32_MIN, kNone, kNone},
    {"-2147483649", INT32_MIN, kNone, kNone},
    {"99999999999", INT32_MAX, 99999999999, 99999999999},
    {"-99999999999x", INT32_MIN, kNone, kNone},
    {"9223372036854775807", INT32_MAX, INT64_MAX, INT64_MAX},
    {"9223372036854775808", INT32_MAX, INT64_MAX, INT64_MAX},
    {"99999999999999999999999", INT32_MAX, INT64_MAX, INT64_MAX},
};

TEST(IntegerText, EachRuleSet) {
  for (const Case& c : kCases) {
    const std::optional<int32_t> leading = parse_integer<int32_t>(c.text, kLeadingInteger);
    EXPECT_EQ(leading ? std::optional<int64_t>(*leading) : kNone, c.leading_integer) << '"' << c.text << '"';
    EXPECT_EQ(parse_integer<int64_t>(c.text, kWholeNumber), c.whole_number) << '"' << c.text << '"';
    EXPECT_EQ(parse_integer<int64_t>(c.text, kLeadingDigits), c.leading_digits) << '"' << c.text << '"';
  }
}

TEST(IntegerText, SignedSixtyFourBitLimits) {
  EXPECT_EQ(parse_integer<int64_t>("-9223372036854775808", kLeadingInteger), INT64_MIN);
  EXPECT_EQ(parse_integer<int64_t>("-9223372036854775809", kLeadingInteger), INT64_MIN);
  EXPECT_EQ(parse_integer<int64_t>("9223372036854775806", kLeadingInteger), INT64_MAX - 1);
}

TEST(IntegerText, DigitCountLimitsTheDigitsRead) {
  const IntegerRules two_digits{false, false, 2};
  EXPECT_EQ(parse_integer<int64_t>("2345", two_digits), 23);
  EXPECT_EQ(parse_integer<int64_t>("5:", two_digits), 5);
  EXPECT_EQ(parse_integer<int64_t>("x5", two_digits), std::nullopt);
  // Digits past the count are text that follows.
  EXPECT_EQ(parse_integer<int64_t>("234", IntegerRules{false, true, 2}), std::nullopt);
  EXPECT_EQ(parse_integer<int64_t>("23", IntegerRules{false, true, 2}), 23);
}

TEST(IntegerText, ReadsOnlyTheViewGiven) {
  const std::string text = "12345";
  EXPECT_EQ(parse_integer<int32_t>(std::string_view(text).substr(1, 2), kWholeNumber), 23);
  // A NUL is text like any other, not an end.
  EXPECT_EQ(parse_integer<int32_t>(std::string("5\0", 2), kWholeNumber), std::nullopt);
}

}  // namespace
}  // namespace corvane::platform
