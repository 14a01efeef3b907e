#pragma once
// The timing room: plain arithmetic on time stamps, no FFmpeg objects
// beyond their types. The output's timeline, when each picture is shown,
// where sound goes, and inputs whose stamps restart. Every other room asks
// it; it asks none.
//
// The output's one timeline: time 0 is the start of the input, and every
// converted stream keeps its offset from it.
#include <cstdint>

#include "engine/av_ptr.h"

namespace corvane {

struct Timeline {
  int64_t start = 0;  // the input's start, in AV_TIME_BASE units
  // Gaps are filled (with repeated pictures or silence) only up to here, in
  // AV_TIME_BASE units from time 0, so a broken time stamp cannot make hours
  // of filler.
  int64_t fill_limit = INT64_MAX;
};

// Time 0 is the container's start time or, when it has none, the earliest
// start of the given streams (negative indexes are skipped).
Timeline entry_timeline(const AVFormatContext* input, int video_index, int audio_index);

// Ticks of `from` as the nearest tick of `to`.
int64_t nearest_ticks(int64_t ticks, AVRational from, AVRational to);

// A source time stamp (in `from`) as the nearest tick of `to` from time 0.
int64_t timeline_ticks(const Timeline& timeline, int64_t stamp, AVRational from, AVRational to);

// The fill limit in ticks of `to`.
int64_t fill_limit_ticks(const Timeline& timeline, AVRational to);

}  // namespace corvane
