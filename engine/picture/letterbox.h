#pragma once
// Where the scaled picture sits inside the target frame.
#include <cstdint>

namespace corvane {

struct Letterbox {
  int32_t scaled_width = 0;
  int32_t scaled_height = 0;
  int32_t pad_left = 0;
  int32_t pad_top = 0;
};

// Fits a source of width x height inside target_width x target_height keeping
// its shape; sizes and offsets are even. False when the source has no area.
bool compute_letterbox(int64_t width, int64_t height, int64_t target_width, int64_t target_height,
                       Letterbox& box);

}  // namespace corvane
