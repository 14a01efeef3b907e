/*
 * Limits float sound in place, with one gain for all channels so that their balance holds. The
 * gain carries over between calls, so a stream's buffers must come in order.
 */
#include "engine/sound/peak_guard.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace corvane {
namespace {

// Below full scale by enough that the AAC encoder's ripple stays under it.
constexpr float kCeiling = 0.79f;  // -2 dBFS
constexpr double kReleaseSeconds = 0.3;

}  // namespace

void PeakGuard::apply(uint8_t* const* data, int samples, int channels, AVSampleFormat format, int sample_rate) {
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  if (packed != AV_SAMPLE_FMT_FLT || samples <= 0 || channels <= 0 || sample_rate <= 0) return;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const float release = static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * sample_rate)));
  const auto at = [&](int channel, int i) -> float& {
    return planar ? reinterpret_cast<float*>(data[channel])[i]
                  : reinterpret_cast<float*>(data[0])[static_cast<size_t>(i) * channels + channel];
  };
  for (int i = 0; i < samples; ++i) {
    // The gain's distance from 1 shrinks to about 37% in 0.3 s, which is 14400 samples at 48 kHz.
    gain_ = 1 - (1 - gain_) * release;
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(at(c, i)));
    // A peak of 1.58 at gain 1 lowers the gain to 0.5, which puts that sample at 0.79.
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    if (gain_ >= 1) continue;
    for (int c = 0; c < channels; ++c) at(c, i) *= gain_;
  }
}

}  // namespace corvane
