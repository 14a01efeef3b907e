#include "engine/picture/picture_path.h"

#include <cstring>

#include "engine/output/packet_writer.h"
#include "engine/picture/rotation.h"
#include "engine/picture/scaler.h"
#include "engine/timing/frame_duration.h"

namespace corvane {
namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

// Frames in the pool beyond this are made for one picture only: a taker
// holding on to many would otherwise grow it without end.
constexpr size_t kMaxPooledTargets = 16;

// A black YUV 4:2:0 frame of width x height.
int make_target_frame(int width, int height, av::FramePtr& made) {
  av::FramePtr target = av::make_frame();
  if (!target) return AVERROR(ENOMEM);
  target->width = width;
  target->height = height;
  target->format = AV_PIX_FMT_YUV420P;
  int ret = av_frame_get_buffer(target.get(), 0);
  if (ret < 0) return ret;
  std::memset(target->data[0], kBlackLuma, static_cast<size_t>(target->linesize[0]) * height);
  std::memset(target->data[1], kBlackChroma, static_cast<size_t>(target->linesize[1]) * height / 2);
  std::memset(target->data[2], kBlackChroma, static_cast<size_t>(target->linesize[2]) * height / 2);
  made = std::move(target);
  return 0;
}

// A target frame of width x height nobody else holds: one from the pool, or a new one.
int pooled_target(PictureState& state, int width, int height, AVFrame*& target) {
  for (const av::FramePtr& frame : state.targets) {
    if (av_frame_is_writable(frame.get())) {
      target = frame.get();
      return 0;
    }
  }
  av::FramePtr made;
  const int ret = make_target_frame(width, height, made);
  if (ret < 0) return ret;
  if (state.targets.size() >= kMaxPooledTargets) state.targets.erase(state.targets.begin());
  state.targets.push_back(std::move(made));
  target = state.targets.back().get();
  return 0;
}

// Scales the picture straight into the target's picture area, between the
// bars, and moves it into the output's matrix there.
int scale_into_target(SwsContext* scaler, const MatrixChange& change, const Letterbox& box, const AVFrame* decoded,
                      AVFrame* target) {
  av::FramePtr area = av::make_frame();
  if (!area) return AVERROR(ENOMEM);
  int ret = av_frame_ref(area.get(), target);
  if (ret < 0) return ret;
  area->data[0] += static_cast<ptrdiff_t>(box.pad_top) * area->linesize[0] + box.pad_left;
  for (int plane = 1; plane <= 2; ++plane) {
    area->data[plane] += static_cast<ptrdiff_t>(box.pad_top / 2) * area->linesize[plane] + box.pad_left / 2;
  }
  area->width = box.scaled_width;
  area->height = box.scaled_height;
  ret = sws_scale_frame(scaler, area.get(), decoded);
  if (ret < 0) return ret;
  change_matrix(change, area.get());
  return 0;
}

// The frame's own colour tags, the stream's where it has none.
PictureColour frame_colour(const AVFrame* frame, const PictureColour& stream) {
  PictureColour colour = stream;
  if (frame->color_primaries != AVCOL_PRI_UNSPECIFIED) colour.primaries = frame->color_primaries;
  if (frame->color_trc != AVCOL_TRC_UNSPECIFIED) colour.transfer = frame->color_trc;
  if (frame->colorspace != AVCOL_SPC_UNSPECIFIED) colour.matrix = frame->colorspace;
  if (frame->color_range != AVCOL_RANGE_UNSPECIFIED) colour.range = frame->color_range;
  return colour;
}

// A picture of another size or format than the scaler was made for.
int follow_source_change(JobRecord& job, PictureState& state, const AVFrame* decoded) {
  state.source_width = decoded->width;
  state.source_height = decoded->height;
  state.source_format = decoded->format;
  state.targets.clear();
  SourcePicture source;
  source.width = decoded->width;
  source.height = decoded->height;
  source.format = static_cast<AVPixelFormat>(decoded->format);
  // The stream's shape (the container's before the codec's) holds for
  // pictures of its size; pictures of another size tell their own.
  const bool stream_size = decoded->width == state.stream_width && decoded->height == state.stream_height;
  source.sample_aspect = stream_size || decoded->sample_aspect_ratio.num <= 0
                             ? state.stream_aspect
                             : pixel_shape(decoded->sample_aspect_ratio);
  source.colour = tagged_or_assumed(frame_colour(decoded, state.stream_colour), source.format, source.height);
  return make_scaler(job, source, state.target_colour, state.scaler_threads);
}

// Gives the frame to encode: the decoded frame itself when it needs no
// scaling, else a letterboxed target frame from the pool.
int convert_picture(JobRecord& job, PictureState& state, AVFrame* decoded, AVFrame*& to_encode) {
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
  AVFrame* target = nullptr;
  int ret = pooled_target(state, job.video_width, job.video_height, target);
  if (ret < 0) return ret;
  ret = scale_into_target(job.scaler.get(), job.matrix_change, job.letterbox, decoded, target);
  if (ret < 0) return ret;
  to_encode = target;
  return 0;
}

EncoderTarget picture_target(EngineGlobals& globals, PictureEncoder& encoder) {
  return EncoderTarget{globals.stream_slots[globals.video_stream_index].encoder.get(), globals.video_out_index,
                       true, &encoder.durations};
}

// Hands a new reference to the picture on, timed; the frame itself stays
// (a pooled target, or the held picture shown again).
int send_picture(PictureState& state, const AVFrame* frame, int64_t pts, int64_t duration,
                 const PictureSink& sink) {
  const int ret = av_frame_ref(state.hand_on.get(), frame);
  if (ret < 0) return ret;
  state.hand_on->pts = pts;
  set_frame_duration(state.hand_on.get(), duration);
  return sink(state.hand_on.get());
}

// The held picture on the output frames of a run, scaled the first time.
int show_held(JobRecord& job, PictureState& state, const ConstantRate::Run& run, const PictureSink& sink) {
  if (run.count <= 0) return 0;
  if (!state.held_ready) {
    const int ret = convert_picture(job, state, state.held.get(), state.held_ready);
    if (ret < 0) return ret;
  }
  for (int64_t n = run.first; n < run.first + run.count; ++n) {
    const int ret = send_picture(state, state.held_ready, n, 1, sink);
    if (ret < 0) return ret;
  }
  return 0;
}

int encode_at_source_time(JobRecord& job, PictureState& state, AVFrame* decoded, const PictureSink& sink) {
  const int64_t stamp = decoded->best_effort_timestamp;
  const bool has_time = stamp != AV_NOPTS_VALUE;
  const int64_t time = has_time ? timeline_ticks(state.timeline, stamp, state.source_base, state.encoder_base) : 0;
  if (has_time && time < 0) return 0;  // before the input's start
  const SourceTimes::Placed placed = state.times.place(
      has_time, time, nearest_ticks(frame_duration(decoded), state.source_base, state.encoder_base));
  AVFrame* to_encode = nullptr;
  const int ret = convert_picture(job, state, decoded, to_encode);
  if (ret < 0) return ret;
  return send_picture(state, to_encode, placed.time, placed.duration, sink);
}

int encode_at_constant_rate(JobRecord& job, PictureState& state, AVFrame* decoded, const PictureSink& sink) {
  const int64_t stamp = decoded->best_effort_timestamp;
  const bool has_time = stamp != AV_NOPTS_VALUE;
  const int64_t time = has_time ? timeline_ticks(state.timeline, stamp, state.source_base, state.source_base) : 0;
  const SourceTimes::Placed placed = state.times.place(has_time, time, frame_duration(decoded));
  const int ret =
      show_held(job, state, state.rate.show(nearest_ticks(placed.time, state.source_base, state.encoder_base)), sink);
  if (ret < 0) return ret;
  av_frame_unref(state.held.get());
  av_frame_move_ref(state.held.get(), decoded);
  state.held_ready = nullptr;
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
  state.source_width = state.stream_width = stream->codecpar->width;
  state.source_height = state.stream_height = stream->codecpar->height;
  state.source_format = dec ? dec->pix_fmt : AV_PIX_FMT_NONE;
  state.scaler_threads = globals.threads.scaler_threads;
  state.turn_degrees = pixel_rotation(job, globals.rotation_degrees);
  if (dec) {
    // The scaler is made for the pictures as they come out of the turn.
    const SourcePicture source = stream_picture(job, stream, dec);
    state.source_width = state.stream_width = source.width;
    state.source_height = state.stream_height = source.height;
    state.stream_aspect = source.sample_aspect;
    state.stream_colour = decoder_colour(dec);
  }
  const AVFieldOrder order = stream->codecpar->field_order;
  state.interlaced_stream = order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB || order == AV_FIELD_BT;
  if (!slot.encoder) return state;
  state.target_colour = encoder_colour(slot.encoder.get());
  state.constant_rate = job.frame_rate != 0;
  state.source_base = stream->time_base;
  state.stream_start = stream->start_time;
  state.encoder_base = slot.encoder->time_base;
  state.timeline = globals.timeline;
  // A picture that tells nothing of its length lasts one frame of the source's rate.
  const AVRational rate = dec && dec->framerate.num > 0 && dec->framerate.den > 0 ? dec->framerate
                                                                                 : slot.encoder->framerate;
  const AVRational times_base = state.constant_rate ? state.source_base : state.encoder_base;
  state.times = SourceTimes(rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), times_base) : 1);
  state.rate = ConstantRate(fill_limit_ticks(state.timeline, state.encoder_base));
  state.held = av::make_frame();
  state.hand_on = av::make_frame();
  return state;
}

namespace {

// How much later than the stream's start the first picture comes out, when
// its time is a decoding time (it has no presentation time of its own) and
// the lag is that of a reordering decoder.
int64_t decoder_lag(const PictureState& state, const AVFrame* first) {
  constexpr double kMostLagSeconds = 0.5;
  const int64_t stamp = first->best_effort_timestamp;
  if (first->pts != AV_NOPTS_VALUE || stamp == AV_NOPTS_VALUE || state.stream_start == AV_NOPTS_VALUE) return 0;
  const int64_t lag = stamp - state.stream_start;
  return lag > 0 && static_cast<double>(lag) * av_q2d(state.source_base) <= kMostLagSeconds ? lag : 0;
}

int time_filtered(JobRecord& job, PictureState& state, AVFrame* picture, const PictureSink& sink) {
  if (!state.constant_rate) return encode_at_source_time(job, state, picture, sink);
  if (!state.held) return AVERROR(ENOMEM);
  return encode_at_constant_rate(job, state, picture, sink);
}

}  // namespace

int time_picture(JobRecord& job, PictureState& state, AVFrame* decoded, const PictureSink& sink) {
  if (!state.hand_on) return AVERROR(ENOMEM);
  if (!state.filter_decided) {
    state.filter_decided = true;
    state.decoder_lag = decoder_lag(state, decoded);
    const PictureColour colour = tagged_or_assumed(frame_colour(decoded, state.stream_colour),
                                                   static_cast<AVPixelFormat>(decoded->format), decoded->height);
    state.filter.start(picture_filters(decoded, state.interlaced_stream, colour, state.turn_degrees), state.source_base,
                       state.scaler_threads);
  }
  if (decoded->best_effort_timestamp != AV_NOPTS_VALUE) decoded->best_effort_timestamp -= state.decoder_lag;
  if (!state.filter.active()) return time_filtered(job, state, decoded, sink);
  return state.filter.put(decoded, [&](AVFrame* picture) { return time_filtered(job, state, picture, sink); });
}

int finish_timing(JobRecord& job, PictureState& state, const PictureSink& sink) {
  int result = 0;
  if (state.filter.active()) {
    result = state.filter.put(nullptr, [&](AVFrame* picture) { return time_filtered(job, state, picture, sink); });
  }
  if (state.constant_rate && state.held) {
    const int shown = show_held(job, state, state.rate.finish(state.held_end), sink);
    if (result >= 0) result = shown;
    state.held_ready = nullptr;
    av_frame_unref(state.held.get());
  }
  return result;
}

int encode_picture(JobRecord& job, EngineGlobals& globals, PictureEncoder& encoder, const AVFrame* frame,
                   AVPacket* packet) {
  encoder.durations.sent(frame->pts, frame_duration(frame));
  ++encoder.frame_counter;
  return encode_and_write(job, globals, picture_target(globals, encoder), frame, packet);
}

int finish_pictures(JobRecord& job, EngineGlobals& globals, PictureEncoder& encoder, AVPacket* packet) {
  // Even after a failure the encoder gives up what it holds, so the file ends cleanly.
  return encode_and_write(job, globals, picture_target(globals, encoder), nullptr, packet);
}

}  // namespace corvane
