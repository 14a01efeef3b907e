#pragma once
// Subtitle lines that overlap, as an MP4 text track must hold them: one
// sample after the other, the time split at every start and end, each piece
// showing every line live in it (in the order they started).
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

inline constexpr int64_t kOpenEnd = INT64_MAX;  // a line that lasts until the next one starts

struct CueLine {
  int64_t start = 0;
  int64_t end = 0;
  std::string style;  // its ASS style name
  std::string text;   // ASS dialogue text
};

struct CuePiece {
  int64_t start = 0;
  int64_t end = 0;
  std::vector<CueLine> lines;  // in the order they started
};

class CueSplitter {
 public:
  // At most this many lines live at once; more are left out (a hostile file
  // could otherwise make every piece hold all of them).
  static constexpr size_t kMostLiveLines = 64;

  // A line, in start order (one that starts before what is already written
  // starts there). False when it is left out: too many lines live.
  bool add(CueLine line);

  // The pieces that can no longer change, up to `until`: each ends at a start
  // or end before the latest start added, and not after `until`. With
  // `last`, every piece up to `until`, cut there; later lines are dropped.
  std::vector<CuePiece> take(int64_t until, bool last);

 private:
  std::vector<CueLine> lines_;  // not yet wholly written, in start order
  int64_t written_ = 0;         // pieces are written up to here
  int64_t latest_start_ = 0;
};

}  // namespace corvane
