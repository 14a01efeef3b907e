#pragma once
// Picture rotation of a video stream, in degrees clockwise (0, 90, 180, 270).
#include <cstdint>
#include <string>

#include "engine/av_ptr.h"
#include "engine/run/job_record.h"

namespace corvane {

// The stream's "rotate" tag, or else the angle of its display matrix; 0 when neither.
int32_t read_rotation(const AVStream* stream);

// Gives an output stream a display matrix that shows its pictures turned by
// degrees clockwise. Call after its codec parameters are filled.
int write_rotation(AVStream* stream, int32_t degrees);

// At the source size a rotation stays the output's display matrix; at a
// chosen size a quarter, half or three-quarter turn is made in pixels, so the
// upright picture is fitted into the chosen frame. What is turned in pixels:
int32_t pixel_rotation(const JobRecord& job, int32_t degrees);
// What the output's display matrix keeps:
int32_t shown_rotation(const JobRecord& job, int32_t degrees);

// Filters that turn a picture by degrees clockwise (90, 180, 270); empty for none.
std::string turn_filters(int32_t degrees);

}  // namespace corvane
