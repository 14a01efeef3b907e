/*
 * Keeps packet stamps running on when an input's clock jumps. adjust takes packets in reading
 * order, compares each stamp with what its own stream led it to expect, and on a jump changes the
 * one shift that all streams share.
 */
#include "engine/stamp_continuity.h"

namespace corvane {
namespace {

constexpr int64_t kLargestBackStep = AV_TIME_BASE / 10;
constexpr int64_t kLargestLeap = 10 * static_cast<int64_t>(AV_TIME_BASE);

}  // namespace

StampContinuity::StampContinuity(const AVFormatContext* input)
    : active_(input->iformat && (input->iformat->flags & AVFMT_TS_DISCONT)),
      last_(input->nb_streams, AV_NOPTS_VALUE),
      next_(input->nb_streams, AV_NOPTS_VALUE) {}

void StampContinuity::adjust(AVPacket* packet, const AVStream* stream) {
  const size_t index = static_cast<size_t>(packet->stream_index);
  if (!active_ || index >= next_.size()) return;
  const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (stamp == AV_NOPTS_VALUE) return;
  int64_t dts = av_rescale_q(stamp, stream->time_base, AV_TIME_BASE_Q) + shift_;
  // A stream's first stamp has nothing to be compared with and is taken as it comes.
  if (next_[index] != AV_NOPTS_VALUE &&
      (dts + kLargestBackStep < last_[index] || dts - next_[index] > kLargestLeap)) {
    // If 5 s was expected and 0 s arrives, the shift grows by 5 s and the packet lands at 5 s.
    shift_ += next_[index] - dts;
    dts = next_[index];
  }
  const int64_t shift = av_rescale_q(shift_, AV_TIME_BASE_Q, stream->time_base);
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
  last_[index] = dts;
  next_[index] = dts + av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q);
}

}  // namespace corvane
