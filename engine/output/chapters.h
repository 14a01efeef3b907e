#pragma once
// The input's chapters, with their titles, on the output's timeline.
#include "engine/av_ptr.h"
#include "engine/timing/timeline.h"

namespace corvane {

// Copies the chapters, each moved by the timeline's start; a chapter that
// would end before time 0 is left out, one that starts before it starts at
// 0. Those that start at `end` (where the picture and sound end, in
// AV_TIME_BASE units from time 0) or later are left out too, and the others
// end there at the latest, so that they never make the output longer; an
// end of 0 or less sets no limit. Call after the last packet, before the
// trailer (the MP4 writer writes them there). 0, or AVERROR(ENOMEM).
int copy_chapters(const AVFormatContext* input, AVFormatContext* output, const Timeline& timeline, int64_t end = 0);

}  // namespace corvane
