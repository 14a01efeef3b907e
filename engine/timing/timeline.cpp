/*
 * Fixes where output time 0 lies and converts stamps between time bases relative to it.
 * entry_timeline is computed first; the tick functions then read its start and fill limit.
 */
#include "engine/timing/timeline.h"

#include <algorithm>

namespace corvane {
namespace {

constexpr int64_t kFillSlack = AV_TIME_BASE;             // past the container's duration
constexpr int64_t kFillWithoutDuration = 600 * AV_TIME_BASE;  // when the container has none

// Passing the extremes through keeps an INT64_MAX fill limit unlimited instead of rescaling it.
constexpr int kRounding = AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX;

}  // namespace

Timeline entry_timeline(const AVFormatContext* input, int video_index, int audio_index) {
  Timeline timeline;
  if (input->start_time != AV_NOPTS_VALUE) {
    timeline.start = input->start_time;
  } else {
    bool found = false;
    for (const int index : {video_index, audio_index}) {
      if (index < 0) continue;
      const AVStream* stream = input->streams[index];
      if (stream->start_time == AV_NOPTS_VALUE) continue;
      const int64_t start = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
      timeline.start = found ? std::min(timeline.start, start) : start;
      found = true;
    }
  }
  // A 60 second input may be filled up to 61 seconds.
  timeline.fill_limit = input->duration > 0 ? input->duration + kFillSlack : kFillWithoutDuration;
  return timeline;
}

int64_t nearest_ticks(int64_t ticks, AVRational from, AVRational to) {
  return av_rescale_q_rnd(ticks, from, to, static_cast<AVRounding>(kRounding));
}

int64_t timeline_ticks(const Timeline& timeline, int64_t stamp, AVRational from, AVRational to) {
  // The start is first brought to source ticks: with a start of 1.5 s, stamp 2540 in 1/1000
  // becomes 1040, which is tick 26 in 1/25.
  return nearest_ticks(stamp - av_rescale_q(timeline.start, AV_TIME_BASE_Q, from), from, to);
}

int64_t fill_limit_ticks(const Timeline& timeline, AVRational to) {
  return nearest_ticks(timeline.fill_limit, AV_TIME_BASE_Q, to);
}

}  // namespace corvane
