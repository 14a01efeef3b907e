#pragma once
// A frame's duration, under the field name of the FFmpeg version built against.
#include "engine/av_ptr.h"

namespace corvane {

inline int64_t frame_duration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  return frame->duration;
#else
  return frame->pkt_duration;
#endif
}

inline void set_frame_duration(AVFrame* frame, int64_t duration) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  frame->duration = duration;
#else
  frame->pkt_duration = duration;
#endif
}

}  // namespace corvane
