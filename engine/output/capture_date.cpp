#include "engine/output/capture_date.h"

extern "C" {
#include <libavutil/parseutils.h>
}

#include <cstdint>

namespace corvane {
namespace {

constexpr int64_t kSeconds1904To1970 = 2082844800;
constexpr int64_t kLatestSeconds = UINT32_MAX;

}  // namespace

bool outside_mp4_dates(const std::string& text) {
  int64_t micros = 0;
  if (av_parse_time(&micros, text.c_str(), 0) < 0) return false;
  // Whole seconds, rounded down as the writer rounds them.
  const int64_t seconds = (micros >= 0 ? micros : micros - 999999) / 1000000 + kSeconds1904To1970;
  return seconds <= 0 || seconds > kLatestSeconds;
}

}  // namespace corvane
