#include "engine/entry_loop.h"

#include <algorithm>
#include <thread>

#include "engine/decode_packet.h"
#include "engine/failure_text.h"
#include "engine/frame_queue.h"
#include "engine/packet_writer.h"
#include "engine/picture_path.h"
#include "engine/sound_path.h"
#include "engine/stamp_continuity.h"

namespace corvane {
namespace {

// Few frames in flight: enough to keep both threads busy, little memory.
constexpr size_t kFramesInFlight = 4;

// What the encoding side keeps for one entry.
struct EncodeState {
  av::PacketPtr output_packet = av::make_packet();
  PictureState pictures;
  SoundState sound;
};

// Only the chosen video and audio streams, and only when they have an encoder.
bool converted_stream(const EngineGlobals& globals, int index) {
  if (index < 0 || (index != globals.video_stream_index && index != globals.audio_stream_index)) return false;
  const StreamSlot& slot = globals.stream_slots[index];
  return slot.decoder && slot.encoder;
}

int handle_frame(JobRecord& job, EngineGlobals& globals, EncodeState& state, int index, AVFrame* frame) {
  if (index == globals.audio_stream_index) {
    return convert_sound(job, globals, state.sound, frame, state.output_packet.get());
  }
  return encode_picture(job, globals, state.pictures, frame, state.output_packet.get());
}

// The encoding side: converts, encodes and writes the frames in the order
// they were decoded. The output is touched only here.
int run_encode_side(JobRecord& job, EngineGlobals& globals, EncodeState& state, FrameQueue& queue) {
  int index = 0;
  av::FramePtr frame;
  while (queue.pop(index, frame)) {
    const int ret = handle_frame(job, globals, state, index, frame.get());
    queue.recycle(std::move(frame));
    if (ret < 0) {
      queue.abort();
      return ret;
    }
  }
  return 0;
}

// Hands every frame the packet yields (null: what the decoder still holds) to
// the encoding side.
int decode_into(EngineGlobals& globals, JobRecord& job, FrameQueue& queue, int index, const AVPacket* packet) {
  return decode_packet(globals.stream_slots[index].decoder.get(), packet, job.decoded_frame.get(),
                       [&](AVFrame* frame) { return queue.push(index, frame) ? 0 : AVERROR_EXIT; });
}

// The reading side: reads and decodes until the input ends, a cancel arrives
// or something fails, then lets the decoders give up what they hold.
int read_and_decode(JobRecord& job, EngineGlobals& globals, FrameQueue& queue, int entry) {
  av::PacketPtr input_packet = av::make_packet();
  if (!input_packet) return AVERROR(ENOMEM);
  AVPacket* packet = input_packet.get();
  AVFormatContext* input = globals.input_context.get();
  StampContinuity continuity(input);
  int result = 0;
  while (!job.cancel_requested.load(std::memory_order_relaxed)) {
    if (av_read_frame(input, packet) < 0) break;
    job.percent.store(progress_percent(job.video_position, job.audio_position, job.duration_seconds[entry]),
                      std::memory_order_relaxed);
    const int index = packet->stream_index;
    if (converted_stream(globals, index)) {
      job.packet_stream = index;
      continuity.adjust(packet, input->streams[index]);
      result = decode_into(globals, job, queue, index, packet);
    }
    av_packet_unref(packet);
    if (result < 0) return result;
  }
  for (const int index : {globals.video_stream_index, globals.audio_stream_index}) {
    if (!converted_stream(globals, index)) continue;
    const int ret = decode_into(globals, job, queue, index, nullptr);
    if (ret < 0) return ret;
  }
  return 0;
}

// After the last frame: the converters' rest, then each encoder's.
int drain_encoders(JobRecord& job, EngineGlobals& globals, EncodeState& state) {
  AVPacket* packet = state.output_packet.get();
  int result = 0;
  if (converted_stream(globals, globals.video_stream_index)) {
    result = finish_pictures(job, globals, state.pictures, packet);
  }
  if (converted_stream(globals, globals.audio_stream_index)) {
    const int ret = drain_sound(job, globals, state.sound, packet);
    if (result == 0) result = ret;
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
  EncodeState state;
  if (!state.output_packet) return AVERROR(ENOMEM);
  state.pictures = start_pictures(job, globals);
  // Decoding and encoding overlap: pictures are scaled and handed to the
  // encoder while the next ones are read and decoded.
  FrameQueue queue(kFramesInFlight);
  int encode_result = 0;
  std::thread encode_side([&] { encode_result = run_encode_side(job, globals, state, queue); });
  int result = read_and_decode(job, globals, queue, entry);
  queue.close();
  encode_side.join();
  if (encode_result < 0) result = encode_result;
  if (result < 0) return result;  // the output is dropped: nothing more to write
  const int drained = drain_encoders(job, globals, state);
  if (drained < 0) return drained;
  // A video none of whose pictures could be decoded gives a file without
  // picture, and a file with neither picture nor sound is empty: neither is
  // a conversion.
  if (job.cancel_requested.load(std::memory_order_relaxed) || state.pictures.frame_counter > 0) return 0;
  if (converted_stream(globals, globals.video_stream_index)) return kErrorNoPicture;
  const int audio = globals.audio_stream_index;
  const int64_t samples = converted_stream(globals, audio) ? globals.stream_slots[audio].next_audio_pts : 0;
  return samples > 0 ? 0 : kErrorNothingEncoded;
}

}  // namespace corvane
