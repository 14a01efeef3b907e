#pragma once
// Pictures that need more than scaling before the encoder, through a
// libavfilter graph made only for the files that need one: interlaced
// pictures are deinterlaced (bwdif, one picture per frame, so the rate stays),
// high dynamic range ones are tone-mapped to SDR BT.709 and rotated ones
// turned upright.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/av_ptr.h"
#include "engine/picture/picture_colour.h"
#include "engine/timing/frame_timing.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

namespace corvane {

struct FilterGraphDeleter {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

// The filters a file's pictures need, decided from its first decoded picture
// and what the stream says (its field order, its colour, the turn in pixels,
// clockwise); empty for none.
std::string picture_filters(const AVFrame* first, bool interlaced_stream, const PictureColour& colour,
                            int32_t turn_degrees);

class PictureFilter {
 public:
  using Take = std::function<int(AVFrame*)>;

  // Filters the pictures through `filters` from now on (time stamps in
  // time_base, sharing threads); empty: none.
  void start(const std::string& filters, AVRational time_base, int threads);
  bool active() const { return !filters_.empty(); }

  // Gives the frame (its content is moved in) and hands every picture the
  // graph gives to take; null at the end: what the graph still holds.
  int put(AVFrame* frame, const Take& take);

 private:
  int open(const AVFrame* frame);
  int drain(const Take& take);

  std::string filters_;
  AVRational time_base_{1, 1};
  int threads_ = 1;
  FilterGraphPtr graph_;
  AVFilterContext* source_ = nullptr;
  AVFilterContext* sink_ = nullptr;
  int width_ = 0;  // of the pictures the graph is made for
  int height_ = 0;
  int format_ = AV_PIX_FMT_NONE;
  av::FramePtr out_ = av::make_frame();
  PictureDurations durations_;  // of the pictures given, by time
};

}  // namespace corvane
