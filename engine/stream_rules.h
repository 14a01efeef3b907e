#pragma once
// Which input streams the probe and the worker leave out.
#include "engine/av_ptr.h"

namespace corvane {

// PNG pictures, DVD navigation and subtitles are never decoded.
inline bool excluded_stream(const AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  return par->codec_id == AV_CODEC_ID_PNG || par->codec_id == AV_CODEC_ID_DVD_NAV ||
         par->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

// A JPEG stream beside others is taken for an attached cover picture.
inline bool cover_picture(const AVStream* stream, unsigned stream_count) {
  return stream->codecpar->codec_id == AV_CODEC_ID_MJPEG && stream_count > 2;
}

}  // namespace corvane
