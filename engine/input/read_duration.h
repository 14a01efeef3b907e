#pragma once
// The duration of a file that only guesses it from its bit rate (elementary
// streams without a container): found by reading every packet's stamp.
#include <cstdint>

#include "engine/av_ptr.h"

namespace corvane {

// The file's duration in AV_TIME_BASE units: the container's, or, where that
// is only a guess from the bit rate, the span of the stamps read to the end
// (the read position is then at the end). 0 when nothing tells.
int64_t read_duration(AVFormatContext* input);

}  // namespace corvane
