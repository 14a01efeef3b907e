#pragma once
// Picture rotation of a video stream, in degrees clockwise (0, 90, 180, 270).
#include <cstdint>

#include "engine/av_ptr.h"

namespace corvane {

// The stream's "rotate" tag, or else the angle of its display matrix; 0 when neither.
int32_t read_rotation(const AVStream* stream);

// Gives an output stream a display matrix that shows its pictures turned by
// degrees clockwise. Call after its codec parameters are filled.
int write_rotation(AVStream* stream, int32_t degrees);

}  // namespace corvane
