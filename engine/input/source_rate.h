#pragma once
// The bit rate a source's picture really has: what its stream declares,
// unless that is a marker (MPEG-1's value for a variable rate) or far above
// what the file's size over its duration allows.
#include <cstdint>

#include "engine/av_ptr.h"

namespace corvane {

// Bits per second of the stream's picture; 0 when nothing tells. duration:
// the file's in AV_TIME_BASE units, 0 for the container's (which does not
// count where it is only a guess from the bit rate).
int64_t source_video_rate(const AVFormatContext* input, const AVStream* stream, const AVCodecContext* dec,
                          int64_t duration = 0);

// True when a picture of this size and rate gets so few bits that an
// encoder aiming at the rate would start from a blur: slides, screen
// recordings, lossless stills.
bool low_rate_for_size(int64_t bit_rate, int width, int height, AVRational frame_rate);

}  // namespace corvane
