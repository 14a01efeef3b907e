#pragma once
// Decimal integers read from text: the one reader behind the settings files,
// the preset entries, the file list's durations and the command line. Only a
// header, so that the engine, which links no platform code, reads them alike.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace corvane::platform {

// What may come around the digits.
struct IntegerRules {
  bool blanks_and_sign = false;  // white space, then one '+' or '-', may come before the digits
  bool whole_text = false;       // nothing may follow the digits
  std::size_t max_digits = std::string_view::npos;  // digits past these count as what follows
};

// "  -12abc" is -12; "abc", "" and "- 3" hold none.
inline constexpr IntegerRules kLeadingInteger{true, false};
// Digits and nothing else: "08" is 8; " 8", "+8" and "8 " hold none.
inline constexpr IntegerRules kWholeNumber{false, true};
// Digits from the first character up to the first non-digit: "05.7" is 5; "-5" holds none.
inline constexpr IntegerRules kLeadingDigits{};

// The decimal integer at the start of text, clamped to Int's range
// ("99999999999" is INT32_MAX as int32_t); nullopt when no digit is where one
// must be, or, with whole_text, when anything follows the digits.
template <typename Int>
constexpr std::optional<Int> parse_integer(std::string_view text, IntegerRules rules) {
  static_assert(std::is_integral_v<Int> && std::is_signed_v<Int>);
  std::size_t pos = 0;
  bool negative = false;
  if (rules.blanks_and_sign) {
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  }
  const std::size_t first_digit = pos;
  // The magnitude, held at the first value past Int's range once it gets there.
  const uint64_t past_max = static_cast<uint64_t>(std::numeric_limits<Int>::max()) + 1;
  uint64_t magnitude = 0;
  for (; pos < text.size() && pos - first_digit < rules.max_digits && text[pos] >= '0' && text[pos] <= '9';
       ++pos) {
    const auto digit = static_cast<uint64_t>(text[pos] - '0');
    magnitude = magnitude > (past_max - digit) / 10 ? past_max : magnitude * 10 + digit;
  }
  if (pos == first_digit || (rules.whole_text && pos != text.size())) return std::nullopt;
  if (magnitude >= past_max) return negative ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
  const auto value = static_cast<Int>(magnitude);
  return negative ? static_cast<Int>(-value) : value;
}

}  // namespace corvane::platform
