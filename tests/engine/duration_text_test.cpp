#include "engine/input/duration_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(DurationText, FormatsHoursMinutesSecondsMillis) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(parse_duration_ms(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace corvane
