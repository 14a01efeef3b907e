#include "engine/picture/matrix_change.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {
namespace {

struct LumaWeights {
  double red, blue;
};

bool weights_of(AVColorSpace matrix, LumaWeights& weights) {
  switch (matrix) {
    case AVCOL_SPC_BT709: weights = {0.2126, 0.0722}; return true;
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_BT470BG: weights = {0.299, 0.114}; return true;
    default: return false;
  }
}

using Matrix = double[3][3];

// Normalised Y, Pb, Pr from R, G, B.
void forward(const LumaWeights& w, Matrix m) {
  const double green = 1 - w.red - w.blue;
  const double row_y[3] = {w.red, green, w.blue};
  for (int c = 0; c < 3; ++c) {
    m[0][c] = row_y[c];
    m[1][c] = ((c == 2 ? 1.0 : 0.0) - row_y[c]) / (2 * (1 - w.blue));
    m[2][c] = ((c == 0 ? 1.0 : 0.0) - row_y[c]) / (2 * (1 - w.red));
  }
}

// R, G, B from normalised Y, Pb, Pr.
void inverse(const LumaWeights& w, Matrix m) {
  const double green = 1 - w.red - w.blue;
  const double r_pr = 2 * (1 - w.red), b_pb = 2 * (1 - w.blue);
  const double rows[3][3] = {{1, 0, r_pr}, {1, -w.blue * b_pb / green, -w.red * r_pr / green}, {1, b_pb, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = rows[r][c];
}

int fixed(double value) { return static_cast<int>(std::lround(value * (1 << kMatrixChangeShift))); }

// Written out, not std::clamp, so that the loops below become vector code.
inline uint8_t clipped(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

MatrixChange matrix_change(AVColorSpace from, AVColorSpace to) {
  LumaWeights in{}, out{};
  MatrixChange change;
  if (!weights_of(from, in) || !weights_of(to, out)) return change;
  if (in.red == out.red && in.blue == out.blue) return change;
  Matrix to_rgb, to_yuv, both{};
  inverse(in, to_rgb);
  forward(out, to_yuv);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) both[r][c] += to_yuv[r][k] * to_rgb[k][c];
  // Limited range: luma counts 219 steps, chroma 224.
  constexpr double kLumaPerChroma = 219.0 / 224.0;
  change.active = true;
  change.luma_from_cb = fixed(both[0][1] * kLumaPerChroma);
  change.luma_from_cr = fixed(both[0][2] * kLumaPerChroma);
  change.cb_from_cb = fixed(both[1][1]);
  change.cb_from_cr = fixed(both[1][2]);
  change.cr_from_cb = fixed(both[2][1]);
  change.cr_from_cr = fixed(both[2][2]);
  return change;
}

// Also built for AVX2, picked at load time where the processor has it: its
// 32-bit vector multiply makes the chroma rows vector code.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CORVANE_VECTOR_CLONES
#endif

CORVANE_VECTOR_CLONES void change_matrix(const MatrixChange& change, AVFrame* frame) {
  if (!change.active) return;
  constexpr int kHalf = 1 << (kMatrixChangeShift - 1);
  const int width = frame->width, height = frame->height;
  const int chroma_width = (width + 1) / 2, chroma_height = (height + 1) / 2;
  // Plain loops over rows, so that the compiler makes them vector code: the
  // chroma rows, each row's luma steps doubled, then the luma rows. Kept from
  // picture to picture.
  thread_local std::vector<int16_t> steps;
  steps.resize(static_cast<size_t>(chroma_width) * 3);
  int16_t* chroma_step = steps.data();
  int16_t* luma_step = steps.data() + chroma_width;
  const int lb = change.luma_from_cb, lr = change.luma_from_cr, bb = change.cb_from_cb, br = change.cb_from_cr,
            rb = change.cr_from_cb, rr = change.cr_from_cr;
  for (int cy = 0; cy < chroma_height; ++cy) {
    uint8_t* cb_row = frame->data[1] + static_cast<ptrdiff_t>(cy) * frame->linesize[1];
    uint8_t* cr_row = frame->data[2] + static_cast<ptrdiff_t>(cy) * frame->linesize[2];
    for (int cx = 0; cx < chroma_width; ++cx) {
      const int cb = cb_row[cx] - 128, cr = cr_row[cx] - 128;
      chroma_step[cx] = static_cast<int16_t>((lb * cb + lr * cr + kHalf) >> kMatrixChangeShift);
      const int new_cb = 128 + ((bb * cb + br * cr + kHalf) >> kMatrixChangeShift);
      const int new_cr = 128 + ((rb * cb + rr * cr + kHalf) >> kMatrixChangeShift);
      cb_row[cx] = clipped(new_cb);
      cr_row[cx] = clipped(new_cr);
    }
    for (int cx = 0; cx < chroma_width; ++cx) luma_step[2 * cx] = luma_step[2 * cx + 1] = chroma_step[cx];
    for (int y = 2 * cy; y < std::min(2 * cy + 2, height); ++y) {
      uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
      for (int x = 0; x < width; ++x) row[x] = clipped(row[x] + luma_step[x]);
    }
  }
}

}  // namespace corvane
