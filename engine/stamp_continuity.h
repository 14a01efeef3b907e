#pragma once
// Inputs whose time stamps may restart (transport streams joined end to end,
// a broadcast recording across a programme change): a stamp that jumps back,
// or far ahead, shifts the rest of the input so that it goes on where it was,
// every stream alike, as the ffmpeg program does for such formats.
#include <cstdint>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

class StampContinuity {
 public:
  // Active only for formats that declare discontinuous time stamps.
  explicit StampContinuity(const AVFormatContext* input);

  // Moves the packet's stamps by the input's shift, first shifting further
  // when they jump.
  void adjust(AVPacket* packet, const AVStream* stream);

 private:
  bool active_ = false;
  int64_t shift_ = 0;            // added to every stamp, AV_TIME_BASE units
  std::vector<int64_t> last_;    // per stream: the last dts after the shift
  std::vector<int64_t> next_;    // per stream: where the next dts is expected
};

}  // namespace corvane
