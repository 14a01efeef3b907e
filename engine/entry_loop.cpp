#include "engine/entry_loop.h"

#include <algorithm>

#include "engine/decode_packet.h"
#include "engine/packet_writer.h"
#include "engine/picture_path.h"
#include "engine/sound_path.h"

namespace corvane {
namespace {

struct LoopState {
  av::PacketPtr input_packet = av::make_packet();
  av::PacketPtr output_packet = av::make_packet();
  PictureState pictures;
  SoundState sound;
};

// Only the chosen video and audio streams, and only when they have an encoder.
bool converted_stream(const EngineGlobals& globals, int index) {
  if (index != globals.video_stream_index && index != globals.audio_stream_index) return false;
  const StreamSlot& slot = globals.stream_slots[index];
  return slot.decoder && slot.encoder;
}

EncoderTarget video_target(EngineGlobals& globals) {
  return EncoderTarget{globals.stream_slots[globals.video_stream_index].encoder.get(), globals.video_out_index,
                       true};
}

int handle_frame(JobRecord& job, EngineGlobals& globals, LoopState& state, int index, AVFrame* frame) {
  if (index == globals.audio_stream_index) {
    return convert_sound(job, globals, state.sound, frame, state.output_packet.get());
  }
  const AVFrame* to_encode = nullptr;
  const int ret = convert_picture(job, globals, state.pictures, frame, to_encode);
  if (ret < 0) return ret;
  return encode_and_write(job, globals, video_target(globals), to_encode, state.output_packet.get());
}

int decode(JobRecord& job, EngineGlobals& globals, LoopState& state, int index, const AVPacket* packet) {
  AVCodecContext* dec = globals.stream_slots[index].decoder.get();
  return decode_packet(dec, packet, job.decoded_frame.get(),
                       [&](AVFrame* frame) { return handle_frame(job, globals, state, index, frame); });
}

// End of input: each decoder gives up what it holds, then the converters, then
// the encoders.
int drain_all(JobRecord& job, EngineGlobals& globals, LoopState& state) {
  const int streams[] = {globals.video_stream_index, globals.audio_stream_index};
  int result = 0;
  for (const int index : streams) {
    if (index < 0 || !converted_stream(globals, index)) continue;
    int ret = decode(job, globals, state, index, nullptr);
    if (ret >= 0 && index == globals.audio_stream_index) {
      ret = drain_sound(job, globals, state.sound, state.output_packet.get());
    }
    const EncoderTarget target{globals.stream_slots[index].encoder.get(),
                               index == globals.video_stream_index ? globals.video_out_index : globals.audio_out_index,
                               index == globals.video_stream_index};
    const int flushed = encode_and_write(job, globals, target, nullptr, state.output_packet.get());
    if (result == 0) result = ret < 0 ? ret : flushed;
  }
  return result;
}

}  // namespace

int progress_percent(double video_position, double audio_position, double duration_seconds) {
  if (!(duration_seconds > 0)) return 0;
  const double percent = std::max(video_position, audio_position) * 100 / duration_seconds;
  if (!(percent > 0)) return 0;
  return percent >= 100 ? 100 : static_cast<int>(percent);
}

int run_packet_loop(JobRecord& job, EngineGlobals& globals, int entry) {
  LoopState state;
  state.pictures = start_pictures(globals);
  if (!state.input_packet || !state.output_packet) return AVERROR(ENOMEM);
  AVPacket* packet = state.input_packet.get();
  int result = 0;
  while (!job.cancel_requested.load(std::memory_order_relaxed)) {
    if (av_read_frame(globals.input_context.get(), packet) < 0) break;
    job.percent.store(progress_percent(job.video_position, job.audio_position, job.duration_seconds[entry]),
                      std::memory_order_relaxed);
    const int index = packet->stream_index;
    if (converted_stream(globals, index)) {
      job.packet_stream = index;
      result = decode(job, globals, state, index, packet);
    }
    av_packet_unref(packet);
    if (result < 0) break;
  }
  // Even after a failure the encoders give up what they hold, so the file ends cleanly.
  const int drained = drain_all(job, globals, state);
  return result < 0 ? result : drained;
}

void finish_entry(JobRecord& job, EngineGlobals& globals, int entry) {
  if (av_write_trailer(globals.output_context.get()) < 0) job.file_status[entry] = kFileFailed;
  if (!job.cancel_requested.load(std::memory_order_relaxed) && job.file_status[entry] != kFileFailed) {
    job.file_status[entry] = kFileDone;
  }
  release_entry(job, globals);
}

}  // namespace corvane
