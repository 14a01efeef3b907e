#pragma once
// Which input streams the probe and the worker leave out, which video
// stream is the file's picture and which sound stream is its main track.
#include <cerrno>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

// DVD navigation, subtitles and PNG covers are never decoded. A PNG stream
// that is not marked as a cover is video like any other.
inline bool excluded_stream(const AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  const bool png_cover = par->codec_id == AV_CODEC_ID_PNG && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
  return png_cover || par->codec_id == AV_CODEC_ID_DVD_NAV || par->codec_type == AVMEDIA_TYPE_SUBTITLE;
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

// The stream chosen among candidates, or none (-1) with the first
// candidate's error (0 when there was no candidate).
struct StreamChoice {
  int index = -1;
  int error = 0;
};

// The first of candidates, best first, whose decoder opens: open(index) opens
// it and gives 0, or why it cannot be decoded. Running out of memory ends the
// search with that error. The probe and the conversion choose the picture and
// the main sound by this rule.
template <typename Open>
StreamChoice first_decodable(const std::vector<unsigned>& candidates, Open&& open) {
  StreamChoice choice;
  for (const unsigned index : candidates) {
    const int ret = open(index);
    if (ret == AVERROR(ENOMEM)) return {-1, ret};
    if (ret >= 0) return {static_cast<int>(index), 0};
    if (choice.error == 0) choice.error = ret;
  }
  return choice;
}

// A track for a narrower audience: a commentary, or one for the visually or
// hearing impaired.
inline bool secondary_sound(const AVStream* stream) {
  constexpr int kSecondary = AV_DISPOSITION_COMMENT | AV_DISPOSITION_VISUAL_IMPAIRED |
                             AV_DISPOSITION_HEARING_IMPAIRED | AV_DISPOSITION_DESCRIPTIONS;
  return (stream->disposition & kSecondary) != 0;
}

// The sound streams that may be the file's main track, best first: the one
// marked as default, then those for every audience, then the rest, each in
// file order.
inline std::vector<unsigned> sound_candidates(const AVFormatContext* input) {
  std::vector<unsigned> marked;
  std::vector<unsigned> general;
  std::vector<unsigned> secondary;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || excluded_stream(stream)) continue;
    if (stream->disposition & AV_DISPOSITION_DEFAULT) {
      marked.push_back(i);
    } else {
      (secondary_sound(stream) ? secondary : general).push_back(i);
    }
  }
  marked.insert(marked.end(), general.begin(), general.end());
  marked.insert(marked.end(), secondary.begin(), secondary.end());
  return marked;
}

}  // namespace corvane

namespace corvane {

// Subtitles kept as text (SubRip, ASS/SSA, WebVTT, mov_text, ...): an MP4
// holds them as mov_text.
inline bool text_subtitle(const AVStream* stream) {
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) return false;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
  return descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// Subtitles drawn as pictures (PGS, DVB, DVD), which an MP4 cannot hold as text.
inline bool picture_subtitle(const AVStream* stream) {
  return stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && !text_subtitle(stream);
}

}  // namespace corvane
