#include "engine/run/memory_estimate.h"

#include <algorithm>
#include <cstdio>

namespace corvane {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
// The program, its libraries and thread stacks, the sound path and the packet buffers.
constexpr int64_t kProgramBytes = 128 * kMiB;
// Opening the input decodes a picture of its own to learn the stream's format.
constexpr int64_t kOpeningPictures = 2;
// Pictures the decoder keeps besides its frame threads' own: references
// and the one being handed on.
constexpr int64_t kDecoderReferences = 4;
// Pictures waiting between the stages, at the encoder's size.
constexpr int64_t kQueuedPictures = 3;
// The encoder's own frames: its references and the one it reconstructs,
// and the lookahead of the veryfast preset.
constexpr int64_t kEncoderReferences = 2;
constexpr int64_t kEncoderLookahead = 10;
// An encoder frame holds the picture, three half-pel planes and four
// low-resolution ones and its tables: about five bytes a pixel.
constexpr int64_t kEncoderBytesPerPixel = 5;
// Each decoder and encoder thread's tables, per 16x16 macroblock.
constexpr int64_t kTableBytesPerMacroblock = 96;

int64_t pixels(int64_t width, int64_t height) { return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0); }

// 8-bit 4:2:0: a byte and a half a pixel.
int64_t picture_bytes(int64_t width, int64_t height) { return pixels(width, height) * 3 / 2; }

int64_t macroblocks(int64_t width, int64_t height) { return ((width + 15) / 16) * ((height + 15) / 16); }

// No more pictures are held than the file has.
int64_t held(int64_t pictures, int64_t frames) { return frames > 0 ? std::min(pictures, frames) : pictures; }

}  // namespace

int64_t memory_estimate(const PictureWork& work, const ThreadPlan& plan) {
  const PictureSize& source = work.source;
  const int64_t target_width = work.target_width > 0 ? work.target_width : source.width;
  const int64_t target_height = work.target_height > 0 ? work.target_height : source.height;
  const int64_t decoded = (kOpeningPictures + held(plan.decoder_threads + kDecoderReferences, source.frames)) *
                          picture_bytes(source.width, source.height);
  const int64_t queued = held(kQueuedPictures, source.frames) * picture_bytes(target_width, target_height);
  const int64_t encoder_frames =
      held(plan.encoder_threads + plan.sync_lookahead + kEncoderLookahead + kEncoderReferences, source.frames);
  const int64_t encoded = encoder_frames * kEncoderBytesPerPixel * pixels(target_width, target_height);
  const int64_t tables =
      kTableBytesPerMacroblock * (held(plan.decoder_threads, source.frames) * macroblocks(source.width, source.height) +
                                  held(plan.encoder_threads, source.frames) * macroblocks(target_width, target_height));
  return kProgramBytes + decoded + queued + encoded + tables;
}

std::string memory_need_text(int64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "needs about %.1f GiB of memory", static_cast<double>(bytes) / (1024.0 * kMiB));
  return text;
}

}  // namespace corvane
