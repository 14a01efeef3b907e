#pragma once
// Sound whose channels the resampler cannot place (a bare count of 9 or more
// channels, or more than it takes at all) is mixed evenly into stereo first.
#include "engine/av_ptr.h"

namespace corvane {

// True when no usual layout exists for these channels, or there are more
// than the resampler takes.
bool needs_even_mix(const AVChannelLayout& layout);

// Every channel of in, each at 1/sqrt(channels), in both channels of out:
// stereo planar float at in's rate, with in's time stamps. Channels that
// sound together can pass full scale: the caller guards the peaks. out is
// (re)filled.
int mix_to_stereo(const AVFrame* in, AVFrame* out);

}  // namespace corvane
