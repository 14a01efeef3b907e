/*
 * Cuts overlapping subtitle lines into consecutive pieces. Lines are added in start order and wait
 * in lines_, and take() moves written_ forward from one start or end to the next, copying the live
 * lines into each piece.
 */
#include "engine/output/cue_pieces.h"

#include <algorithm>

namespace corvane {

bool CueSplitter::add(CueLine line) {
  line.start = std::max(line.start, written_);
  if (line.end <= line.start) return true;
  // A line without an end lasts until the next one starts.
  for (CueLine& open : lines_) {
    if (open.end == kOpenEnd && open.start < line.start) open.end = line.start;
  }
  // Counts the lines still showing when the new one starts; earlier ones that have ended don't use
  // up the limit.
  const auto live = std::count_if(lines_.begin(), lines_.end(), [&](const CueLine& l) { return l.end > line.start; });
  if (static_cast<size_t>(live) >= kMostLiveLines) return false;
  latest_start_ = std::max(latest_start_, line.start);
  const auto at = std::upper_bound(lines_.begin(), lines_.end(), line.start,
                                   [](int64_t start, const CueLine& l) { return start < l.start; });
  lines_.insert(at, std::move(line));
  return true;
}

std::vector<CuePiece> CueSplitter::take(int64_t until, bool last) {
  std::vector<CuePiece> pieces;
  const int64_t horizon = last ? until : std::min(until, latest_start_);
  for (;;) {
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [&](const CueLine& l) { return l.end <= written_; }),
                 lines_.end());
    if (lines_.empty() || written_ >= horizon) break;
    // Nothing shown until the first line starts.
    if (lines_.front().start > written_) {
      if (lines_.front().start >= horizon) break;
      written_ = lines_.front().start;
    }
    int64_t next = kOpenEnd;
    CuePiece piece;
    for (const CueLine& l : lines_) {
      if (l.start > written_) {
        next = std::min(next, l.start);
      } else {
        next = std::min(next, l.end);
        piece.lines.push_back(l);
      }
    }
    if (next > horizon) {
      if (!last) break;
      next = horizon;
    }
    piece.start = written_;
    piece.end = next;
    written_ = next;
    pieces.push_back(std::move(piece));
  }
  if (last) lines_.clear();
  return pieces;
}

}  // namespace corvane
