/*
 * Scales a picture to fill the target in one direction and centres it in the other, in
 * whole-number arithmetic.
 */
#include "engine/picture/letterbox.h"

#include <algorithm>

namespace corvane {

bool compute_letterbox(int64_t width, int64_t height, int64_t target_width, int64_t target_height,
                       Letterbox& box) {
  if (width <= 0 || height <= 0) return false;
  int64_t scaled_width = 0;
  int64_t scaled_height = 0;
  // Compares the shapes without dividing. For 1920x800 into 1280x720, 1382400 > 1024000, so the
  // width is 1280 and the height 533.
  if (width * target_height > height * target_width) {  // wider than the target
    scaled_width = target_width;
    scaled_height = height * target_width / width;
  } else {
    scaled_height = target_height;
    scaled_width = width * target_height / height;
  }
  // Clearing the lowest bit rounds down to even: 533 becomes 532, which leaves a top pad of 94.
  scaled_width = std::min(scaled_width, target_width) & ~int64_t{1};
  scaled_height = std::min(scaled_height, target_height) & ~int64_t{1};
  box.scaled_width = static_cast<int32_t>(scaled_width);
  box.scaled_height = static_cast<int32_t>(scaled_height);
  box.pad_left = static_cast<int32_t>(((target_width - scaled_width) / 2) & ~int64_t{1});
  box.pad_top = static_cast<int32_t>(((target_height - scaled_height) / 2) & ~int64_t{1});
  return true;
}

}  // namespace corvane
