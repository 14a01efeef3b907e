#include "engine/output/subtitle_path.h"

#include <algorithm>
#include <vector>

#include "engine/timing/timeline.h"

namespace corvane {
namespace {

constexpr int kLargestCue = 1 << 16;  // bytes of one encoded cue
constexpr AVRational kMilliseconds{1, 1000};

struct SubtitleOwner {
  AVSubtitle subtitle{};
  ~SubtitleOwner() { avsubtitle_free(&subtitle); }
};

}  // namespace

int convert_subtitle(EngineGlobals& globals, int index, AVPacket* packet, AVPacket* out_packet) {
  StreamSlot& slot = globals.stream_slots[index];
  const AVStream* in = globals.input_context->streams[index];
  SubtitleOwner cue;
  int got = 0;
  if (avcodec_decode_subtitle2(slot.decoder.get(), &cue.subtitle, &got, packet) < 0 || !got) return 0;
  AVSubtitle& sub = cue.subtitle;
  if (sub.num_rects == 0) return 0;  // clears the screen: mov_text cues end by their duration
  // The cue's start, in AV_TIME_BASE units of the input, and its length.
  int64_t start = sub.pts != AV_NOPTS_VALUE ? sub.pts
                  : packet->pts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts, in->time_base, AV_TIME_BASE_Q)
                                                  : AV_NOPTS_VALUE;
  if (start == AV_NOPTS_VALUE) return 0;
  start += av_rescale_q(sub.start_display_time, kMilliseconds, AV_TIME_BASE_Q);
  int64_t length_ms = static_cast<int64_t>(sub.end_display_time) - sub.start_display_time;
  if (sub.end_display_time == UINT32_MAX || length_ms <= 0) {
    length_ms = packet->duration > 0 ? av_rescale_q(packet->duration, in->time_base, kMilliseconds) : 0;
  }
  const AVStream* out = globals.output_context->streams[slot.out_index];
  int64_t begin = timeline_ticks(globals.timeline, start, AV_TIME_BASE_Q, out->time_base);
  int64_t end = begin + av_rescale_q(length_ms, kMilliseconds, out->time_base);
  if (end <= 0) return 0;
  begin = std::max<int64_t>(begin, 0);
  sub.pts = AV_NOPTS_VALUE;
  sub.start_display_time = 0;
  sub.end_display_time = static_cast<uint32_t>(av_rescale_q(end - begin, out->time_base, kMilliseconds));

  std::vector<uint8_t> text(kLargestCue);
  const int size = avcodec_encode_subtitle(slot.encoder.get(), text.data(), kLargestCue, &sub);
  if (size <= 0) return 0;
  int ret = av_new_packet(out_packet, size);
  if (ret < 0) return ret;
  std::copy_n(text.data(), size, out_packet->data);
  out_packet->pts = out_packet->dts = begin;
  out_packet->duration = end - begin;
  out_packet->stream_index = slot.out_index;
  std::lock_guard<std::mutex> lock(globals.output_lock);
  ret = av_interleaved_write_frame(globals.output_context.get(), out_packet);
  av_packet_unref(out_packet);
  return ret;
}

}  // namespace corvane
