#pragma once
// Text subtitles into the output's mov_text tracks, on the output's timeline.
// Lines shown at the same time become samples that follow one another (an
// MP4 text track shows one sample at a time), and nothing is shown after
// the picture and sound end.
#include <memory>
#include <string>
#include <vector>

#include "engine/output/cue_pieces.h"
#include "engine/run/engine_globals.h"

namespace corvane {

class SubtitleTracks {
 public:
  explicit SubtitleTracks(EngineGlobals& globals);

  // Decodes one packet of the text subtitle stream `index` and writes what
  // can no longer change. A cue that cannot be read, or that ends before
  // time 0, is left out. 0, or a failure to write.
  int convert(int index, const AVPacket* packet);

  // The picture and sound are read up to `end` (AV_TIME_BASE units from time 0):
  // writes what is shown before it.
  int media_reached(int64_t end);

  // After the input's end: writes the rest, cut where the picture and sound end.
  int finish(int64_t media_end);

  // What was cut or left out, one line each (empty when nothing was).
  std::vector<std::string> notes() const;

 private:
  struct Track {
    int index = 0;
    CueSplitter splitter;
    int cut_cues = 0;      // longer than a sample holds
    int64_t left_out = 0;  // too many lines at once
    int unreadable = 0;    // cues the decoder refused
  };
  // A time in AV_TIME_BASE units from time 0 in the track's ticks.
  int64_t media_ticks(const Track& track, int64_t time) const;
  int write_pieces(Track& track, int64_t until, bool last);
  int write_piece(Track& track, const CuePiece& piece);

  EngineGlobals& globals_;
  std::vector<Track> tracks_;
  int64_t media_reached_ = 0;  // the picture and sound are read up to here
  av::PacketPtr packet_ = av::make_packet();
};

}  // namespace corvane
