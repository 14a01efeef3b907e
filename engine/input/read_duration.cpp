/*
 * Returns the container's duration unless it was only estimated from the bit rate, in which case
 * it reads the packets to the end and measures the span of their stamps.
 */
#include "engine/input/read_duration.h"

#include <algorithm>

namespace corvane {

int64_t read_duration(AVFormatContext* input) {
  const int64_t declared = input->duration > 0 ? input->duration : 0;
  if (input->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) return declared;
  av::PacketPtr packet = av::make_packet();
  if (!packet) return declared;
  int64_t first = AV_NOPTS_VALUE;
  int64_t end = AV_NOPTS_VALUE;
  // End of file and a read error both end the loop, so a failure midway gives the span read so
  // far.
  while (av_read_frame(input, packet.get()) >= 0) {
    const AVStream* stream = input->streams[packet->stream_index];
    const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (stamp != AV_NOPTS_VALUE) {
      const int64_t start = av_rescale_q(stamp, stream->time_base, AV_TIME_BASE_Q);
      const int64_t stop = av_rescale_q(stamp + std::max<int64_t>(packet->duration, 0), stream->time_base,
                                        AV_TIME_BASE_Q);
      // Packets come in decode order, so stamps may step back: 0, 120, 40 ms, each lasting 40 ms,
      // span 160 ms.
      first = first == AV_NOPTS_VALUE ? start : std::min(first, start);
      end = end == AV_NOPTS_VALUE ? stop : std::max(end, stop);
    }
    av_packet_unref(packet.get());
  }
  return first == AV_NOPTS_VALUE ? declared : end - first;
}

}  // namespace corvane
