#include "engine/picture/picture_filter.h"

#include <cstdio>

#include "engine/picture/rotation.h"
#include "engine/timing/frame_duration.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace corvane {
namespace {

bool frame_interlaced(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 7, 100)
  return (frame->flags & AV_FRAME_FLAG_INTERLACED) != 0;
#else
  return frame->interlaced_frame != 0;
#endif
}

// Linear light (1.0: SDR white), mapped into SDR (mobius leaves what SDR can
// show nearly as it is and compresses only the highlights), then BT.709.
// PQ is absolute: SDR white at 100 cd/m2. HLG is displayed at its system
// gamma (1.2, a 1000 cd/m2 peak) with SDR white at 1000 / 3^1.2 cd/m2: its
// signal below the knee then shows as an SDR screen shows the same code, as
// HLG is made to, and the peak is 3^1.2 SDR whites.
std::string tone_map(const PictureColour& colour) {
  if (!avfilter_get_by_name("zscale") || !avfilter_get_by_name("tonemap")) return "";
  const bool hlg = colour.transfer == AVCOL_TRC_ARIB_STD_B67;
  const std::string linear = hlg ? "tin=arib-std-b67:pin=bt2020:min=bt2020nc:t=linear:npl=267.58"
                                 : "tin=smpte2084:pin=bt2020:min=bt2020nc:t=linear:npl=100";
  const std::string peak = hlg ? ":peak=3.7372" : "";
  return "zscale=" + linear + ",format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0" + peak +
         ",zscale=t=bt709:m=bt709:r=tv,format=yuv420p";
}

}  // namespace

std::string picture_filters(const AVFrame* first, bool interlaced_stream, const PictureColour& colour,
                            int32_t turn_degrees) {
  std::string filters;
  const auto add = [&](const std::string& more) {
    if (!more.empty()) filters += (filters.empty() ? "" : ",") + more;
  };
  if (frame_interlaced(first) || interlaced_stream) add("bwdif=mode=send_frame:parity=auto:deint=all");
  if (high_dynamic_range(colour)) add(tone_map(colour));
  add(turn_filters(turn_degrees));
  return filters;
}

void PictureFilter::start(const std::string& filters, AVRational time_base, int threads) {
  filters_ = filters;
  time_base_ = time_base;
  threads_ = threads > 0 ? threads : 1;
  graph_.reset();
}

int PictureFilter::open(const AVFrame* frame) {
  graph_.reset(avfilter_graph_alloc());
  if (!graph_ || !out_) return AVERROR(ENOMEM);
  graph_->nb_threads = threads_;
  const AVRational aspect = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
  char args[256];
  std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", frame->width,
                frame->height, frame->format, time_base_.num, time_base_.den, aspect.num, aspect.den);
  int ret = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args, nullptr, graph_.get());
  if (ret < 0) return ret;
  ret = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_.get());
  if (ret < 0) return ret;
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (outputs && inputs) {
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    ret = avfilter_graph_parse_ptr(graph_.get(), filters_.c_str(), &inputs, &outputs, nullptr);
  } else {
    ret = AVERROR(ENOMEM);
  }
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (ret >= 0) ret = avfilter_graph_config(graph_.get(), nullptr);
  if (ret < 0) {
    graph_.reset();
    return ret;
  }
  width_ = frame->width;
  height_ = frame->height;
  format_ = frame->format;
  return 0;
}

int PictureFilter::drain(const Take& take) {
  for (;;) {
    int ret = av_buffersink_get_frame(sink_, out_.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return ret;
    // Deinterlacers count in half ticks: back into the stream's. A picture
    // keeps the duration it went in with (filters do not all carry it).
    if (out_->pts != AV_NOPTS_VALUE) out_->pts = av_rescale_q(out_->pts, av_buffersink_get_time_base(sink_), time_base_);
    set_frame_duration(out_.get(), durations_.take(out_->pts));
    out_->best_effort_timestamp = out_->pts;
    ret = take(out_.get());
    av_frame_unref(out_.get());
    if (ret < 0) return ret;
  }
}

int PictureFilter::put(AVFrame* frame, const Take& take) {
  int ret = 0;
  // A picture of another size or format: the graph gives up what it holds
  // and is made again for the new pictures.
  if (graph_ && (!frame || frame->width != width_ || frame->height != height_ || frame->format != format_)) {
    ret = av_buffersrc_add_frame(source_, nullptr);
    if (ret >= 0) ret = drain(take);
    graph_.reset();
    if (ret < 0 || !frame) return ret;
  }
  if (!frame) return 0;
  if (!graph_) {
    ret = open(frame);
    if (ret < 0) return ret;
  }
  frame->pts = frame->best_effort_timestamp;
  durations_.sent(frame->pts, frame_duration(frame));
  ret = av_buffersrc_add_frame(source_, frame);  // takes the content
  if (ret < 0) return ret;
  return drain(take);
}

}  // namespace corvane
