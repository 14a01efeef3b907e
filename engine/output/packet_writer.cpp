/*
 * Feeds frames to an encoder and moves the packets it yields into the output file.
 * encode_and_write sends a frame and drains the encoder; each packet then passes through
 * write_encoded_packet, which corrects its stamps, rescales them and hands it to the muxer under
 * globals.output_lock. One AVPacket is reused throughout.
 */
#include "engine/output/packet_writer.h"

#include "engine/output/part_output.h"

namespace corvane {
namespace {

// Both bounds count ticks of the encoder's time base, as the guard runs before rescaling.
// AV_NOPTS_VALUE lies below the lower one, so a missing stamp is replaced too.
constexpr int64_t kLowestSaneDts = -9000000000000;
constexpr int64_t kHighestSaneDts = 1000000000000;

int write_ready_packets(JobRecord& job, EngineGlobals& globals, const EncoderTarget& target, AVPacket* packet) {
  for (;;) {
    int ret = avcodec_receive_packet(target.encoder, packet);
    // Wanting more input and being fully drained both end the loop as success.
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return ret;
    ret = write_encoded_packet(job, globals, target, packet);
    if (ret < 0) return ret;
  }
}

}  // namespace

int write_encoded_packet(JobRecord& job, EngineGlobals& globals, const EncoderTarget& target, AVPacket* packet) {
  AVFormatContext* output = globals.output_context.get();
  const AVStream* stream = output->streams[target.out_index];
  if (target.video) {
    // The duration is looked up by pts before the guard, which may overwrite that pts.
    const int64_t duration = target.durations ? target.durations->take(packet->pts) : packet->duration;
    guard_video_dts(packet, globals.last_video_dts);
    // Without a duration the file would end before its last picture.
    packet->duration = duration > 0 ? duration : 1;
  }
  av_packet_rescale_ts(packet, target.encoder->time_base, stream->time_base);
  packet->stream_index = target.out_index;
  const double position = static_cast<double>(packet->pts) * stream->time_base.num / stream->time_base.den;
  (target.video ? job.video_position : job.audio_position) = position;
  std::lock_guard<std::mutex> lock(globals.output_lock);
  // A resumable part drops what it holds already and cuts its fragments.
  const int taken = part_take_packet(output, packet);
  if (taken <= 0) {
    // The muxer never sees this packet, so its data is released here; 0 means dropped and is no
    // error.
    av_packet_unref(packet);
    return taken;
  }
  return av_interleaved_write_frame(output, packet);  // takes the packet's data
}

void guard_video_dts(AVPacket* packet, int64_t& last_video_dts) {
  if (packet->dts < kLowestSaneDts || packet->dts > kHighestSaneDts) {
    ++last_video_dts;
    // After an accepted 500, a wild stamp becomes 501 for both dts and pts.
    packet->dts = packet->pts = last_video_dts;
  } else {
    last_video_dts = packet->dts;
  }
}

int encode_and_write(JobRecord& job, EngineGlobals& globals, const EncoderTarget& target, const AVFrame* frame,
                     AVPacket* packet) {
  int ret = avcodec_send_frame(target.encoder, frame);
  if (ret == AVERROR(EAGAIN)) {  // output waiting: take it, then hand the frame over again
    ret = write_ready_packets(job, globals, target, packet);
    if (ret < 0) return ret;
    ret = avcodec_send_frame(target.encoder, frame);
  }
  // AVERROR_EOF means the encoder was already told to finish; what it still holds is drained all
  // the same.
  if (ret < 0 && ret != AVERROR_EOF) return ret;
  return write_ready_packets(job, globals, target, packet);
}

}  // namespace corvane
