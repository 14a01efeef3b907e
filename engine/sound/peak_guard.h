#pragma once
// Keeps mixed-down sound under full scale: loud surround channels added into
// two would otherwise clip. The gain drops at once where a peak would pass
// the ceiling and comes back slowly, so sound that fits is left as it is.
#include <cstdint>

#include "engine/av_ptr.h"

namespace corvane {

class PeakGuard {
 public:
  // Scales float samples (planar or packed) in place; other formats are left alone.
  void apply(uint8_t* const* data, int samples, int channels, AVSampleFormat format, int sample_rate);

  float gain() const { return gain_; }

 private:
  float gain_ = 1;
};

}  // namespace corvane
