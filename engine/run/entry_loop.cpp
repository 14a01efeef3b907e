#include "engine/run/entry_loop.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/input/decode_packet.h"
#include "engine/output/chapters.h"
#include "engine/output/packet_writer.h"
#include "engine/output/part_output.h"
#include "engine/output/subtitle_path.h"
#include "engine/picture/picture_path.h"
#include "engine/run/failure_text.h"
#include "engine/run/stage.h"
#include "engine/run/thread_name.h"
#include "engine/sound/sound_path.h"
#include "engine/timing/stamp_continuity.h"
#include "engine/timing/timeline.h"

namespace corvane {
namespace {

// Few frames in flight between two stages: enough to keep both busy (four
// gained no speed over three), little memory. The picture stages' follow the
// thread plan, which holds fewer of huge pictures.
constexpr size_t kFramesInFlight = 3;

// Only the chosen streams have a decoder, and only those with an encoder are converted.
bool converted_stream(const EngineGlobals& globals, int index) {
  if (index < 0) return false;
  const StreamSlot& slot = globals.stream_slots[index];
  return slot.decoder && slot.encoder;
}

bool subtitle_stream(const EngineGlobals& globals, int index) {
  return globals.stream_slots[index].decoder->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

// Where a packet of the picture or sound ends on the output's timeline
// (AV_TIME_BASE units), or INT64_MIN when it has no time.
int64_t packet_end(const EngineGlobals& globals, const AVPacket* packet, const AVStream* stream) {
  const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  if (stamp == AV_NOPTS_VALUE) return INT64_MIN;
  return timeline_ticks(globals.timeline, stamp + std::max<int64_t>(packet->duration, 0), stream->time_base,
                        AV_TIME_BASE_Q);
}

// A sound track besides the main one, on a stage of its own.
class ExtraSound {
 public:
  ExtraSound(JobRecord& job, EngineGlobals& globals, int index, bool own_thread, size_t depth)
      : job_(job), globals_(globals), state_(start_sound(globals, index)),
        stage_(own_thread, depth, kSoundThread, [this](AVFrame* frame) { return encode(frame); },
               [this] { return finish(); }) {}

  int index() const { return state_.stream_index; }
  int put(AVFrame* frame) { return stage_.put(frame); }
  int close() { return stage_.close(); }

 private:
  int encode(AVFrame* frame) {
    if (!packet_) return AVERROR(ENOMEM);
    return convert_sound(job_, globals_, state_, frame, packet_.get());
  }
  int finish() {
    if (!packet_) return AVERROR(ENOMEM);
    return converted_stream(globals_, state_.stream_index) ? drain_sound(job_, globals_, state_, packet_.get()) : 0;
  }

  JobRecord& job_;
  EngineGlobals& globals_;
  SoundState state_;
  av::PacketPtr packet_ = av::make_packet();
  Stage stage_;  // last: its thread ends before the state above goes
};

// The stages after decoding, each draining what it holds at its end: pictures
// are timed, scaled and letterboxed, then fed to the video encoder; sound is
// placed, resampled, re-blocked and encoded on its own. Each writes its
// packets into the output under the output's lock.
class EncodeStages {
 public:
  EncodeStages(JobRecord& job, EngineGlobals& globals, bool own_threads)
      : job_(job), globals_(globals), pictures_(start_pictures(job, globals)),
        video_(own_threads, static_cast<size_t>(globals.threads.frames_in_flight), kVideoEncoderThread,
               [this](AVFrame* frame) { return encode_timed(frame); }, [this] { return finish_video(); }),
        scaling_(own_threads, static_cast<size_t>(globals.threads.frames_in_flight), kPictureThread,
                 [this](AVFrame* frame) { return time_and_scale(frame); }, [this] { return finish_scaling(); }),
        sound_(own_threads, kFramesInFlight, kSoundThread, [this](AVFrame* frame) { return encode_sound(frame); },
               [this] { return finish_sound(); }) {
    for (const int index : globals.extra_sound_indexes) {
      extra_sounds_.push_back(std::make_unique<ExtraSound>(job, globals, index, own_threads, kFramesInFlight));
    }
  }

  bool ready() const { return video_packet_ && sound_packet_; }

  // A decoded frame of stream index (its content is moved on).
  int put(int index, AVFrame* frame) {
    if (index == globals_.audio_stream_index) return sound_.put(frame);
    for (const auto& extra : extra_sounds_) {
      if (extra->index() == index) return extra->put(frame);
    }
    return scaling_.put(frame);
  }

  // After the last frame: waits for every stage to end. Their first failure, or 0.
  int close() {
    const int pictures = scaling_.close();
    int sound = sound_.close();
    for (const auto& extra : extra_sounds_) sound = first_failure({sound, extra->close()});
    return first_failure({pictures, sound});
  }

  int64_t pictures_encoded() const { return encoder_.frame_counter; }

 private:
  int time_and_scale(AVFrame* decoded) {
    return time_picture(job_, pictures_, decoded, [this](AVFrame* timed) { return video_.put(timed); });
  }

  int finish_scaling() {
    const int held = converted_stream(globals_, globals_.video_stream_index)
                         ? finish_timing(job_, pictures_, [this](AVFrame* timed) { return video_.put(timed); })
                         : 0;
    const int video = video_.close();
    return first_failure({held, video});
  }

  int encode_timed(AVFrame* frame) {
    // A continued part holds the pictures before its join already.
    const int kept = part_keep_picture(frame, encoder_base());
    if (kept <= 0) {
      av_frame_unref(frame);
      return kept;
    }
    const int ret = encode_picture(job_, globals_, encoder_, frame, video_packet_.get());
    if (ret < 0) encoder_failed_ = true;
    return ret;
  }

  AVRational encoder_base() const { return globals_.stream_slots[globals_.video_stream_index].encoder->time_base; }

  int finish_video() {
    if (!ready()) return AVERROR(ENOMEM);
    if (!converted_stream(globals_, globals_.video_stream_index)) return 0;
    // An encoder that failed may be left broken (libx264 crashes when drained
    // after its memory ran out); the output is dropped anyway.
    if (encoder_failed_) return 0;
    return finish_pictures(job_, globals_, encoder_, video_packet_.get());
  }

  int encode_sound(AVFrame* frame) { return convert_sound(job_, globals_, sound_state_, frame, sound_packet_.get()); }

  int finish_sound() {
    if (!ready()) return AVERROR(ENOMEM);
    if (!converted_stream(globals_, globals_.audio_stream_index)) return 0;
    return drain_sound(job_, globals_, sound_state_, sound_packet_.get());
  }

  JobRecord& job_;
  EngineGlobals& globals_;
  PictureState pictures_;
  PictureEncoder encoder_;
  bool encoder_failed_ = false;  // on the video stage's thread only
  SoundState sound_state_ = start_sound(globals_, globals_.audio_stream_index);
  av::PacketPtr video_packet_ = av::make_packet();
  av::PacketPtr sound_packet_ = av::make_packet();
  // Declared last: their threads end (in the destructor) before the state above goes.
  Stage video_;
  Stage scaling_;
  Stage sound_;
  std::vector<std::unique_ptr<ExtraSound>> extra_sounds_;
};

// The input file's size now; -1 when it has none (a demuxer that opens its files itself).
int64_t input_size(AVFormatContext* input) { return input->pb ? avio_size(input->pb) : -1; }

// Hands every frame the packet yields (null: what the decoder still holds) to
// the encoding side.
int decode_into(JobRecord& job, EngineGlobals& globals, EncodeStages& stages, int index, const AVPacket* packet,
                bool in_order = false) {
  return decode_packet(globals.stream_slots[index].decoder.get(), packet, job.decoded_frame.get(),
                       [&](AVFrame* frame) {
                         // Pictures stored in the order they are shown are timed by their own
                         // packets: a decoder that lost its first pictures can shuffle its
                         // presentation stamps.
                         if (in_order) frame->best_effort_timestamp = frame->pkt_dts;
                         return stages.put(index, frame);
                       });
}

// The reading side: reads and decodes until the input ends, a cancel arrives
// or something fails, then lets the decoders give up what they hold.
int read_and_decode(JobRecord& job, EngineGlobals& globals, EncodeStages& stages, int entry, const ReadGate& gate) {
  av::PacketPtr input_packet = av::make_packet();
  if (!input_packet) return AVERROR(ENOMEM);
  AVPacket* packet = input_packet.get();
  AVFormatContext* input = globals.input_context.get();
  StampContinuity continuity(input);
  // Picture streams each of whose packets so far is shown when it is decoded.
  std::vector<char> in_order(input->nb_streams);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    in_order[i] = input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
  }
  SubtitleTracks subtitles(globals);
  // Subtitles and chapters end where the picture and sound do.
  int64_t media_end = 0;
  int result = 0;
  while (gate ? gate() : !job.cancel_requested.load(std::memory_order_relaxed)) {
    if (av_read_frame(input, packet) < 0) break;
    job.percent.store(progress_percent(job.video_position, job.audio_position, job.duration_seconds[entry]),
                      std::memory_order_relaxed);
    const int index = packet->stream_index;
    if (converted_stream(globals, index)) {
      job.packet_stream = index;
      if (packet->pts == AV_NOPTS_VALUE || packet->pts != packet->dts) in_order[index] = 0;
      continuity.adjust(packet, input->streams[index]);
      if (subtitle_stream(globals, index)) {
        result = subtitles.convert(index, packet);
      } else {
        media_end = std::max(media_end, packet_end(globals, packet, input->streams[index]));
        result = decode_into(job, globals, stages, index, packet, in_order[index] != 0);
        if (result >= 0) result = subtitles.media_reached(media_end);
      }
    }
    av_packet_unref(packet);
    if (result < 0) return result;
  }
  result = subtitles.finish(media_end);
  for (std::string& note : subtitles.notes()) job.entry_notes[entry].push_back(std::move(note));
  if (result < 0) return result;
  result = copy_chapters(input, globals.output_context.get(), globals.timeline, media_end);
  if (result < 0) return result;
  std::vector<int> decoded = {globals.video_stream_index, globals.audio_stream_index};
  decoded.insert(decoded.end(), globals.extra_sound_indexes.begin(), globals.extra_sound_indexes.end());
  for (const int index : decoded) {
    if (!converted_stream(globals, index)) continue;
    const int ret = decode_into(job, globals, stages, index, nullptr, in_order[index] != 0);
    if (ret < 0) return ret;
  }
  return 0;
}

}  // namespace

int progress_percent(double video_position, double audio_position, double duration_seconds) {
  if (!(duration_seconds > 0)) return 0;
  const double percent = std::max(video_position, audio_position) * 100 / duration_seconds;
  if (!(percent > 0)) return 0;
  return percent >= 100 ? 100 : static_cast<int>(percent);
}

int run_packet_loop(JobRecord& job, EngineGlobals& globals, int entry, const ReadGate& gate) {
  if (!job.decoded_frame) return AVERROR(ENOMEM);
  const int64_t size_at_start = input_size(globals.input_context.get());
  int64_t pictures = 0;
  int result = 0;
  {
    // Decoding, scaling, video encoding and sound overlap, each stage on its
    // own thread (or, for tests, all on this one).
    EncodeStages stages(job, globals, !job.stages_on_one_thread && globals.threads.frames_in_flight > 0);
    if (!stages.ready()) return AVERROR(ENOMEM);
    const int read = read_and_decode(job, globals, stages, entry, gate);
    const int encoded = stages.close();
    result = first_failure({encoded, read});
    pictures = stages.pictures_encoded() + part_kept_pictures();
  }
  if (result < 0) return result;  // the output is dropped
  // The input's end came early when the file was cut short meanwhile: not a
  // whole conversion.
  const int64_t size_at_end = input_size(globals.input_context.get());
  if (!job.cancel_requested.load(std::memory_order_relaxed) && size_at_start > 0 && size_at_end >= 0 &&
      size_at_end < size_at_start) {
    return kErrorInputShrank;
  }
  // A video none of whose pictures could be decoded gives a file without
  // picture, and a file with neither picture nor sound is empty: neither is
  // a conversion.
  // A stop before anything was encoded leaves nothing under the output's name.
  if (pictures > 0) return 0;
  const int audio = globals.audio_stream_index;
  const int64_t samples = converted_stream(globals, audio) ? globals.stream_slots[audio].next_audio_pts : 0;
  if (job.cancel_requested.load(std::memory_order_relaxed)) return samples > 0 ? 0 : kErrorStoppedEmpty;
  if (converted_stream(globals, globals.video_stream_index)) return kErrorNoPicture;
  return samples > 0 ? 0 : kErrorNothingEncoded;
}

}  // namespace corvane
