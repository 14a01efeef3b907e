#pragma once
// Pictures moved from one YCbCr matrix into another (BT.601 and BT.709) in
// place, for limited-range 8-bit 4:2:0 pictures. The scaler can do it only by
// way of 16-bit RGB, which costs more than the scaling itself.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace corvane {

struct MatrixChange {
  bool active = false;
  // Fixed point, kMatrixChangeOne = 1.0; chroma counted from 128.
  int luma_from_cb = 0, luma_from_cr = 0;
  int cb_from_cb = 0, cb_from_cr = 0;
  int cr_from_cb = 0, cr_from_cr = 0;
};

inline constexpr int kMatrixChangeShift = 14;

// The change from one matrix into the other; inactive where they are the same
// numbers or either is not BT.601 or BT.709.
MatrixChange matrix_change(AVColorSpace from, AVColorSpace to);

// Changes the YUV 4:2:0 frame (or a picture area of one) in place; each 2x2
// block's luma takes the block's chroma. Black stays black.
void change_matrix(const MatrixChange& change, AVFrame* frame);

}  // namespace corvane
