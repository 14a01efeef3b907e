#pragma once
// What a file holds besides its picture: its sound tracks, its subtitles and
// how many chapters, as the probe reports them.
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace corvane {

struct TrackInfo {
  std::string codec;     // FFmpeg's short codec name, e.g. "aac", "subrip"
  std::string language;  // as the file gives it; empty when it gives none
  bool default_mark = false;
  bool commentary = false;
  bool hearing_impaired = false;
  bool visual_impaired = false;
  bool forced = false;
  bool picture = false;  // a subtitle drawn as pictures, which an MP4 cannot hold
  int stream_index = -1;  // the input stream it is
  // Its decoder cannot be opened: a conversion leaves it out.
  bool undecodable = false;
  // A sound track that cannot be decoded and was a better main track than
  // the one a conversion takes.
  bool ahead_of_main = false;
};

struct TrackList {
  std::vector<TrackInfo> sound;  // in file order
  std::vector<TrackInfo> subtitles;
  int chapters = 0;

  // The subtitles an MP4 cannot hold.
  int picture_subtitles() const;
  // Their codec names, e.g. "hdmv_pgs_subtitle, dvd_subtitle"; empty when none.
  std::string picture_subtitle_codecs() const;
  // The tracks a conversion would take but cannot decode, named as
  // "sound track 2 (pcm_s16le)", joined by ", "; empty when none. With
  // all_tracks every such sound track and text subtitle, else the sound
  // tracks ranked before the main one.
  std::string undecodable_tracks(bool all_tracks) const;
  // Their codec names, e.g. "pcm_s16le, opus"; empty when none.
  std::string undecodable_codecs() const;
};

TrackList read_track_list(const AVFormatContext* input);

}  // namespace corvane
