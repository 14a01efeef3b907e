#pragma once
// Inputs whose time stamps restart (transport streams joined end to end, a
// broadcast recording across a programme change, clips joined without new
// stamps): a stream whose own stamps go back shifts the rest of the input so
// that it goes on where it was, as the ffmpeg program does for transport
// streams. Each stream reads restarts from its own stamps only; the first
// stream to reach a restart sets its shift, and the others take the same
// shift when they reach theirs, so the streams stay together. A stream whose
// first packet comes after a restart is read with that restart's shift: its
// stamps are numbered like the packets around it (an Ogg whose sound starts
// before its picture, with a first page the demuxer could not stamp); when
// such a stream goes back to before time 0 after the others have begun, they
// take its shift at once, as the ffmpeg program does. Sound whose first
// stamp lies far before its stream's declared start (damaged pages stamped by
// guess, going back page after page) keeps no stamps but that start: it is
// laid end to end from there.
#include <cstdint>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

class StampContinuity {
 public:
  // In formats that declare discontinuous stamps a far leap ahead is a
  // restart too; elsewhere it is a gap.
  explicit StampContinuity(const AVFormatContext* input);

  // Moves the packet's stamps by its stream's shift, first moving to the
  // next restart's shift when they go back.
  void adjust(AVPacket* packet, const AVStream* stream);

 private:
  struct Track {
    bool started = false;
    size_t restart = 0;               // which of shifts_ the stream is at
    // The latest decoding and presentation stamps after the shift, each
    // compared only with its own kind.
    int64_t latest_dts = AV_NOPTS_VALUE;
    int64_t latest_pts = AV_NOPTS_VALUE;
    int64_t next = AV_NOPTS_VALUE;  // where the next stamp is expected
    bool unstamped = false;         // its stamps are dropped after the first
  };
  bool leaps_ = false;
  std::vector<int64_t> shifts_{0};  // per restart, in AV_TIME_BASE units
  std::vector<Track> tracks_;
};

}  // namespace corvane
