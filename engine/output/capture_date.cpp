/*
 * Turns a date text into seconds from 1904 and sorts it by the MP4 field that can hold it.
 */
#include "engine/output/capture_date.h"

extern "C" {
#include <libavutil/parseutils.h>
}

namespace corvane {
namespace {

constexpr int64_t kSeconds1904To1970 = 2082844800;
constexpr int64_t kLatestShort = UINT32_MAX;

}  // namespace

Mp4Date mp4_date(const std::string& text) {
  int64_t micros = 0;
  if (av_parse_time(&micros, text.c_str(), 0) < 0) return {};
  Mp4Date date;
  // Division truncates toward zero, so negative values are shifted first: -1 microsecond becomes
  // second -1, not 0.
  date.seconds = (micros >= 0 ? micros : micros - 999999) / 1000000 + kSeconds1904To1970;
  if (date.seconds <= 0) date.room = DateRoom::Before;
  if (date.seconds > kLatestShort) date.room = DateRoom::Wide;
  return date;
}

}  // namespace corvane
