#pragma once
// The input's chapters, with their titles, on the output's timeline.
#include "engine/av_ptr.h"
#include "engine/timing/timeline.h"

namespace corvane {

// Copies the chapters, each moved by the timeline's start; a chapter that
// would end before time 0 is left out, one that starts before it starts at
// 0. Call before the output's header. 0, or AVERROR(ENOMEM).
int copy_chapters(const AVFormatContext* input, AVFormatContext* output, const Timeline& timeline);

}  // namespace corvane
