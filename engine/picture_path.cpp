#include "engine/picture_path.h"

#include <cstring>

#include "engine/converters.h"

namespace corvane {
namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

// Frames in the pool beyond this are made for one picture only: a stage
// holding on to many would otherwise grow it without end.
constexpr size_t kMaxPooledTargets = 16;

int make_target_frame(const JobRecord& job, av::FramePtr& made) {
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
  made = std::move(target);
  return 0;
}

// A target frame nobody else holds: one from the pool, or a new one.
int pooled_target(const JobRecord& job, PictureState& state, AVFrame*& target) {
  for (const av::FramePtr& frame : state.targets) {
    if (av_frame_is_writable(frame.get())) {
      target = frame.get();
      return 0;
    }
  }
  av::FramePtr made;
  const int ret = make_target_frame(job, made);
  if (ret < 0) return ret;
  if (state.targets.size() >= kMaxPooledTargets) state.targets.erase(state.targets.begin());
  state.targets.push_back(std::move(made));
  target = state.targets.back().get();
  return 0;
}

// Scales the picture straight into the target's picture area, between the bars.
int scale_into_target(const JobRecord& job, const AVFrame* decoded, AVFrame* target) {
  av::FramePtr area = av::make_frame();
  if (!area) return AVERROR(ENOMEM);
  int ret = av_frame_ref(area.get(), target);
  if (ret < 0) return ret;
  area->data[0] += static_cast<ptrdiff_t>(job.pad_top) * area->linesize[0] + job.pad_left;
  for (int plane = 1; plane <= 2; ++plane) {
    area->data[plane] += static_cast<ptrdiff_t>(job.pad_top / 2) * area->linesize[plane] + job.pad_left / 2;
  }
  area->width = job.scaled_width;
  area->height = job.scaled_height;
  return sws_scale_frame(job.scaler.get(), area.get(), decoded);
}

// A picture of another size or format than the scaler was made for.
int follow_source_change(JobRecord& job, PictureState& state, const AVFrame* decoded) {
  state.source_width = decoded->width;
  state.source_height = decoded->height;
  state.source_format = decoded->format;
  state.targets.clear();
  return make_scaler(job, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format),
                     state.scaler_threads);
}

}  // namespace

PictureState start_pictures(const EngineGlobals& globals) {
  PictureState state;
  if (globals.video_stream_index < 0) return state;
  const AVCodecParameters* par = globals.input_context->streams[globals.video_stream_index]->codecpar;
  const AVCodecContext* dec = globals.stream_slots[globals.video_stream_index].decoder.get();
  state.source_width = par->width;
  state.source_height = par->height;
  state.source_format = dec ? dec->pix_fmt : AV_PIX_FMT_NONE;
  state.scaler_threads = globals.threads.scaler_threads;
  return state;
}

int convert_picture(JobRecord& job, PictureState& state, AVFrame* decoded, const AVFrame*& to_encode) {
  decoded->pts = state.frame_counter++;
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
  int ret = pooled_target(job, state, target);
  if (ret < 0) return ret;
  target->pts = decoded->pts;
  ret = scale_into_target(job, decoded, target);
  if (ret < 0) return ret;
  to_encode = target;
  return 0;
}

}  // namespace corvane
