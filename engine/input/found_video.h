#pragma once
// Which of the files found in an added folder are videos: the probe says, not
// the name. A file the probe accepts is still no video when its only picture
// is a sound's cover (no picture of its own) or one still picture (a photo).
#include <cmath>
#include <cstdint>

namespace corvane {

// How many pictures seconds hold at the rate num/den; 0 when not known.
inline int64_t picture_frames(double seconds, int32_t rate_num, int32_t rate_den) {
  if (rate_num <= 0 || rate_den <= 0 || seconds <= 0) return 0;
  return static_cast<int64_t>(std::ceil(seconds * rate_num / rate_den));
}

// For a file the probe accepted: its picture's width and frame count (0: not known).
inline bool moving_picture(int32_t width, int64_t frames) { return width > 0 && frames != 1; }

}  // namespace corvane
