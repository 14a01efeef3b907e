#pragma once
// Which input streams the probe and the worker leave out, and which video
// stream is the file's picture.
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

// PNG pictures, DVD navigation and subtitles are never decoded.
inline bool excluded_stream(const AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  return par->codec_id == AV_CODEC_ID_PNG || par->codec_id == AV_CODEC_ID_DVD_NAV ||
         par->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

// A picture attached to the file (a cover), whatever its codec.
inline bool cover_picture(const AVStream* stream) {
  return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// The video streams that may be the file's picture, best first: those marked
// as default (an image's colour picture, not its alpha plane), then the
// others, each in file order. Covers and excluded streams are none of them.
inline std::vector<unsigned> picture_candidates(const AVFormatContext* input) {
  std::vector<unsigned> marked;
  std::vector<unsigned> others;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || excluded_stream(stream) || cover_picture(stream)) {
      continue;
    }
    (stream->disposition & AV_DISPOSITION_DEFAULT ? marked : others).push_back(i);
  }
  marked.insert(marked.end(), others.begin(), others.end());
  return marked;
}

}  // namespace corvane
