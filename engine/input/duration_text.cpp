/*
 * Converts between times and their text by whole-number division and remainder. The formatters
 * treat negative times as zero, and the parser finds its fields by their separators, not by fixed
 * positions.
 */
#include "engine/input/duration_text.h"

#include <cstdio>

#include "platform/integer_text.h"

namespace corvane {
namespace {

// The digits at from, up to the first non-digit and at most count of them; 0 when there are none.
int64_t leading_number(const std::string& text, size_t from, size_t count = std::string::npos) {
  // The start may equal the text's length, as after a trailing colon: the view is then empty and
  // the field counts 0.
  return platform::parse_integer<int64_t>(std::string_view(text).substr(from), {false, false, count}).value_or(0);
}

}  // namespace

std::string format_duration_ms(int64_t ms) {
  if (ms < 0) ms = 0;
  const int64_t hours = ms / 3600000;
  // The remainder by 3600 removes full hours first: 5025 seconds leave 1425, which is 23 minutes.
  const int64_t minutes = (ms / 1000) % 3600 / 60;
  const int64_t seconds = (ms / 1000) % 60;
  const int64_t millis = ms % 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(seconds),
                static_cast<long long>(millis));
  return text;
}

int64_t parse_duration_ms(const std::string& text) {
  const size_t first_colon = text.find(':');
  const size_t last_colon = text.rfind(':');
  const size_t first_dot = text.find('.');
  const int64_t hours = leading_number(text, 0);
  const int64_t minutes = first_colon == std::string::npos ? 0 : leading_number(text, first_colon + 1, 2);
  const int64_t seconds = last_colon == std::string::npos ? 0 : leading_number(text, last_colon + 1);
  // The digits are taken as a count of milliseconds, not as a decimal fraction: "040" is 40.
  const int64_t millis = first_dot == std::string::npos ? 0 : leading_number(text, first_dot + 1);
  return ((hours * 3600) + (minutes * 60) + seconds) * 1000 + millis;
}

std::string format_hms(double seconds) {
  const long long total = seconds <= 0 ? 0 : static_cast<long long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

std::string format_short_clock(double seconds) {
  // Rounding comes before the choice of form, so 3599.6 becomes 3600 and prints as "1:00:00", not
  // "60:00".
  const long total = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

}  // namespace corvane
