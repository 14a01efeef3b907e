/*
 * Turns decoded pictures into frames for the video encoder: each is given its place in time,
 * scaled and letterboxed where a scaler exists, then sent to be encoded and written. PictureState
 * carries everything between calls, so start_pictures comes first, encode_picture follows for each
 * decoded picture, and finish_pictures comes last. Without a chosen frame rate a picture goes
 * straight through at its source time. With one, it is held until the next arrives, since only
 * then is it known how many output frames it covers.
 */
#include "engine/picture_path.h"

#include <cstring>

#include "engine/converters.h"
#include "engine/packet_writer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace corvane {
namespace {

// Black in limited-range YUV is luma 16 with neutral chroma; zero in all three planes would show
// as green.
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

// state.target is set only once the frame is allocated and painted, so a failure leaves no
// half-made frame behind. The chroma planes have half the rows in 4:2:0.
int make_target_frame(const JobRecord& job, PictureState& state) {
  av::FramePtr target = av::make_frame();
  if (!target) return AVERROR(ENOMEM);
  target->width = job.video_width;
  target->height = job.video_height;
  target->format = AV_PIX_FMT_YUV420P;
  int ret = av_frame_get_buffer(target.get(), 0);
  if (ret < 0) return ret;
  std::memset(target->data[0], kBlackLuma, static_cast<size_t>(target->linesize[0]) * job.video_height);
  std::memset(target->data[1], kBlackChroma, static_cast<size_t>(target->linesize[1]) * job.video_height / 2);
  std::memset(target->data[2], kBlackChroma, static_cast<size_t>(target->linesize[2]) * job.video_height / 2);
  state.target = std::move(target);
  return 0;
}

// The scaled picture fills the whole target: scale straight into it.
bool fills_target(const JobRecord& job) {
  return job.pad_left == 0 && job.pad_top == 0 && job.scaled_width == job.video_width &&
         job.scaled_height == job.video_height;
}

// Points the reusable scaled_frame at globals.picture_buffer, which must have room for the scaled
// size with rows aligned to 32 bytes. The content lasts only until the next picture. sws_scale
// returns the rows written, so success is positive here, not 0.
int scale_into_buffer(JobRecord& job, EngineGlobals& globals, const AVFrame* decoded) {
  AVFrame* scaled = job.scaled_frame.get();
  int ret = av_image_fill_arrays(scaled->data, scaled->linesize, globals.picture_buffer.get(), AV_PIX_FMT_YUV420P,
                                 job.scaled_width, job.scaled_height, 32);
  if (ret < 0) return ret;
  scaled->width = job.scaled_width;
  scaled->height = job.scaled_height;
  scaled->format = AV_PIX_FMT_YUV420P;
  return sws_scale(job.scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, scaled->data,
                   scaled->linesize);
}

// Goes row by row because the two frames' line sizes can differ. Chroma offsets and sizes are half
// the luma ones: a 1920x800 picture with pad_top 140 starts at luma row 140 and chroma row 70,
// with 400 chroma rows.
void copy_into_target(const JobRecord& job, const AVFrame* scaled, AVFrame* target) {
  for (int y = 0; y < job.scaled_height; ++y) {
    std::memcpy(target->data[0] + static_cast<ptrdiff_t>(job.pad_top + y) * target->linesize[0] + job.pad_left,
                scaled->data[0] + static_cast<ptrdiff_t>(y) * scaled->linesize[0], job.scaled_width);
  }
  for (int plane = 1; plane <= 2; ++plane) {
    for (int y = 0; y < job.scaled_height / 2; ++y) {
      std::memcpy(target->data[plane] + static_cast<ptrdiff_t>(job.pad_top / 2 + y) * target->linesize[plane] +
                      job.pad_left / 2,
                  scaled->data[plane] + static_cast<ptrdiff_t>(y) * scaled->linesize[plane], job.scaled_width / 2);
    }
  }
}

// A picture of another size or format than the scaler was made for.
int follow_source_change(JobRecord& job, PictureState& state, const AVFrame* decoded) {
  state.source_width = decoded->width;
  state.source_height = decoded->height;
  state.source_format = decoded->format;
  // The letterbox may change with the source, and copy_into_target never touches the bars: in the
  // old target, parts of a larger earlier picture would stay visible around a smaller one.
  state.target.reset();
  return make_scaler(job, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format));
}

// Gives the frame to encode: the decoded frame itself when it needs no
// scaling, else the letterboxed target frame.
int convert_picture(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* decoded,
                    AVFrame*& to_encode) {
  // The encoder places its own key frames; the source's frame types are no guide.
  decoded->pict_type = AV_PICTURE_TYPE_NONE;
  if (decoded->width != state.source_width || decoded->height != state.source_height ||
      decoded->format != state.source_format) {
    const int ret = follow_source_change(job, state, decoded);
    if (ret < 0) return ret;
  }
  if (!job.scaler) {
    to_encode = decoded;
    return 0;
  }
  // The encoder may still hold the last picture: then writing gets a fresh copy.
  int ret = state.target ? av_frame_make_writable(state.target.get()) : make_target_frame(job, state);
  if (ret < 0) return ret;
  AVFrame* target = state.target.get();
  if (fills_target(job)) {
    ret = sws_scale(job.scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, target->data,
                    target->linesize);
  } else {
    ret = scale_into_buffer(job, globals, decoded);
    if (ret >= 0) copy_into_target(job, job.scaled_frame.get(), target);
  }
  if (ret < 0) return ret;
  to_encode = target;
  return 0;
}

int64_t frame_duration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  return frame->duration;
#else
  return frame->pkt_duration;
#endif
}

EncoderTarget picture_target(EngineGlobals& globals, PictureState& state) {
  return EncoderTarget{globals.stream_slots[globals.video_stream_index].encoder.get(), globals.video_out_index,
                       true, &state.durations};
}

// The duration is noted with its pts before encoding, because packets can come out later and in
// another order than the frames went in.
int send_picture(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* frame, int64_t pts,
                 int64_t duration, AVPacket* packet) {
  frame->pts = pts;
  state.durations.sent(pts, duration);
  ++state.frame_counter;
  return encode_and_write(job, globals, picture_target(globals, state), frame, packet);
}

// The held picture on the output frames of a run, scaled the first time.
int show_held(JobRecord& job, EngineGlobals& globals, PictureState& state, const ConstantRate::Run& run,
              AVPacket* packet) {
  // An empty run means the held picture gets no frame now, and leaving here saves scaling it.
  if (run.count <= 0) return 0;
  if (!state.held_ready) {
    const int ret = convert_picture(job, globals, state, state.held.get(), state.held_ready);
    if (ret < 0) return ret;
  }
  // Each repeat is the same frame with the next pts: first 10 and count 3 give pts 10, 11 and 12,
  // each one encoder tick long.
  for (int64_t n = run.first; n < run.first + run.count; ++n) {
    const int ret = send_picture(job, globals, state, state.held_ready, n, 1, packet);
    if (ret < 0) return ret;
  }
  return 0;
}

int encode_at_source_time(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* decoded,
                          AVPacket* packet) {
  const int64_t stamp = decoded->best_effort_timestamp;
  const bool has_time = stamp != AV_NOPTS_VALUE;
  const int64_t time = has_time ? timeline_ticks(state.timeline, stamp, state.source_base, state.encoder_base) : 0;
  if (has_time && time < 0) return 0;  // before the input's start
  const SourceTimes::Placed placed = state.times.place(
      has_time, time, nearest_ticks(frame_duration(decoded), state.source_base, state.encoder_base));
  AVFrame* to_encode = nullptr;
  const int ret = convert_picture(job, globals, state, decoded, to_encode);
  if (ret < 0) return ret;
  return send_picture(job, globals, state, to_encode, placed.time, placed.duration, packet);
}

int encode_at_constant_rate(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* decoded,
                            AVPacket* packet) {
  const int64_t stamp = decoded->best_effort_timestamp;
  const bool has_time = stamp != AV_NOPTS_VALUE;
  const int64_t time = has_time ? timeline_ticks(state.timeline, stamp, state.source_base, state.source_base) : 0;
  // Placed in source ticks and rounded to encoder ticks only afterwards, since an encoder tick is
  // a whole output frame here.
  const SourceTimes::Placed placed = state.times.place(has_time, time, frame_duration(decoded));
  // The time passed in is the new picture's, yet the run that comes back is for the picture
  // already held. At the first picture held is still empty, so this relies on an empty run then.
  const int ret = show_held(job, globals, state,
                            state.rate.show(nearest_ticks(placed.time, state.source_base, state.encoder_base)),
                            packet);
  if (ret < 0) return ret;
  // av_frame_move_ref does not free what its destination holds, so held is emptied first. The move
  // leaves decoded blank, and held_ready is cleared because it still stands for the old picture.
  av_frame_unref(state.held.get());
  av_frame_move_ref(state.held.get(), decoded);
  state.held_ready = nullptr;
  // The sum is rounded once: with source ticks of 1/1000 s and encoder ticks of 1/25 s, a picture
  // at 80 lasting 40 ends at 120, which is tick 3.
  state.held_end = nearest_ticks(placed.time + placed.duration, state.source_base, state.encoder_base);
  return 0;
}

}  // namespace

PictureState start_pictures(const JobRecord& job, const EngineGlobals& globals) {
  PictureState state;
  if (globals.video_stream_index < 0) return state;
  const AVStream* stream = globals.input_context->streams[globals.video_stream_index];
  const StreamSlot& slot = globals.stream_slots[globals.video_stream_index];
  const AVCodecContext* dec = slot.decoder.get();
  state.source_width = stream->codecpar->width;
  state.source_height = stream->codecpar->height;
  state.source_format = dec ? dec->pix_fmt : AV_PIX_FMT_NONE;
  if (!slot.encoder) return state;
  state.constant_rate = job.frame_rate != 0;
  state.source_base = stream->time_base;
  state.encoder_base = slot.encoder->time_base;
  state.timeline = globals.timeline;
  // A picture that tells nothing of its length lasts one frame of the source's rate.
  const AVRational rate = dec && dec->framerate.num > 0 && dec->framerate.den > 0 ? dec->framerate
                                                                                 : slot.encoder->framerate;
  // The fallback length must be in the unit that place() is later given: 25 frames per second in a
  // 1/1000 base makes 40 ticks. Without a usable rate it is 1 tick.
  const AVRational times_base = state.constant_rate ? state.source_base : state.encoder_base;
  state.times = SourceTimes(rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), times_base) : 1);
  state.rate = ConstantRate(fill_limit_ticks(state.timeline, state.encoder_base));
  state.held = av::make_frame();
  return state;
}

int encode_picture(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* decoded,
                   AVPacket* packet) {
  if (!state.constant_rate) return encode_at_source_time(job, globals, state, decoded, packet);
  // start_pictures returns no error code, so a failed allocation of held is reported here.
  if (!state.held) return AVERROR(ENOMEM);
  return encode_at_constant_rate(job, globals, state, decoded, packet);
}

int finish_pictures(JobRecord& job, EngineGlobals& globals, PictureState& state, AVPacket* packet) {
  int result = 0;
  if (state.constant_rate && state.held) {
    // No later picture will end the held one, so its own end time does.
    result = show_held(job, globals, state, state.rate.finish(state.held_end), packet);
    state.held_ready = nullptr;
    av_frame_unref(state.held.get());
  }
  // Even after a failure the encoder gives up what it holds, so the file ends cleanly.
  const int flushed = encode_and_write(job, globals, picture_target(globals, state), nullptr, packet);
  // The first failure is the one reported; a flush error counts only when the held picture went
  // well.
  return result < 0 ? result : flushed;
}

}  // namespace corvane
