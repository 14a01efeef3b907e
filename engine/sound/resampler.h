#pragma once
// The audio resampler of the current file's sound slots.
#include "engine/av_ptr.h"
#include "engine/run/engine_globals.h"

namespace corvane {

// A resampler for a sound slot whose decoder and encoder differ in sample
// rate, channel count or sample format; null when they do not, or when it
// will not initialise.
av::SwrPtr sound_resampler(const StreamSlot& slot);

// A resampler from sound of this layout, rate and format to the encoder's;
// null when it will not initialise.
av::SwrPtr make_resampler(const AVChannelLayout& layout, int sample_rate, AVSampleFormat format,
                          const AVCodecContext* enc);

}  // namespace corvane
