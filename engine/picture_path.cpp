#include "engine/picture_path.h"

#include <cstring>

#include "engine/converters.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace corvane {
namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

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

int scale_into_buffer(JobRecord& job, EngineGlobals& globals, const AVFrame* decoded) {
  AVFrame* scaled = job.scaled_frame.get();
  int ret = av_image_fill_arrays(scaled->data, scaled->linesize, globals.picture_buffer.get(), AV_PIX_FMT_YUV420P,
                                 job.scaled_width, job.scaled_height, 32);
  if (ret < 0) return ret;
  scaled->width = job.scaled_width;
  scaled->height = job.scaled_height;
  scaled->format = AV_PIX_FMT_YUV420P;
  scaled->pts = decoded->pts;
  return sws_scale(job.scaler.get(), decoded->data, decoded->linesize, 0, decoded->height, scaled->data,
                   scaled->linesize);
}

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
  state.target.reset();
  return make_scaler(job, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format));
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
  return state;
}

int convert_picture(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* decoded,
                    const AVFrame*& to_encode) {
  decoded->pts = state.frame_counter++;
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
  target->pts = decoded->pts;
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

}  // namespace corvane
