#include "engine/input/duration_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(DurationText, FormatsHoursMinutesSecondsMillis) {
  // 5025123 is 3600000 + 1380000 + 45000 + 123, or 1 h 23 min 45.123 s. Hours grow past two digits
  // instead of wrapping.
  const struct { int64_t ms; const char* text; } cases[] = {
      {0, "00:00:00.000"},
      {5025123, "01:23:45.123"},
      {205040, "00:03:25.040"},
      {360000000, "100:00:00.000"},
      {3600500, "01:00:00.500"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_duration_ms(c.ms), c.text) << c.ms;
}

TEST(DurationText, ParsesBackLeniently) {
  const struct { const char* text; int64_t ms; } cases[] = {
      {"00:03:25.040", 205040},
      {"01:00:00.500", 3600500},
      {"100:00:00.000", 360000000},
      {"", 0},
      {"abc", 0},
      {"00:xx:05.7", 5007},
      // Each field is digits from its first character: no sign, no blank; minutes take two.
      {"-01:00:00.000", 0},
      {" 01:00:00.000", 0},
      {"01:2345:06.7x", 4986007},
      {"00:00:00.999999999999999999", 999999999999999999},
      {"00:00:00.99999999999999999999", INT64_MAX},  // clamped
  };
  for (const auto& c : cases) EXPECT_EQ(parse_duration_ms(c.text), c.ms) << c.text;
}

// The window's progress times: whole seconds, rounded down.
TEST(DurationText, FormatsHoursMinutesSeconds) {
  const struct { double seconds; const char* text; } cases[] = {
      {0, "00:00:00"},
      {53.9, "00:00:53"},
      {65, "00:01:05"},
      {3600 * 27 + 1, "27:00:01"},
      {360000, "100:00:00"},
      {-3, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_hms(c.seconds), c.text) << c.seconds;
}

// The command line's: rounded to the nearest second, hours only from one on.
TEST(DurationText, FormatsAShortClock) {
  const struct { double seconds; const char* text; } cases[] = {
      {0, "0:00"},
      {0.4, "0:00"},
      {59.5, "1:00"},
      {123.4, "2:03"},
      {3599.4, "59:59"},
      {3599.5, "1:00:00"},
      {3723, "1:02:03"},
      {-5, "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_short_clock(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace corvane
