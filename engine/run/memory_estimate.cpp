#include "engine/run/memory_estimate.h"

#include <algorithm>
#include <cstdio>

namespace corvane {
namespace {

constexpr int64_t kMiB = 1024 * 1024;
// Past this the plan keeps fewer pictures in flight.
constexpr int64_t kPictureMemory = 1536 * kMiB;
// The program, its libraries and thread stacks, the sound path and the packet buffers.
constexpr int64_t kProgramBytes = 128 * kMiB;
// Opening the input decodes a picture of its own to learn the stream's format.
constexpr int64_t kOpeningPictures = 2;
// Pictures the decoder keeps besides its frame threads' own: references
// and the one being handed on.
constexpr int64_t kDecoderReferences = 4;
// The encoder's own frames: its references and the one it reconstructs,
// and the lookahead of the veryfast preset.
constexpr int64_t kEncoderReferences = 2;
constexpr int64_t kEncoderLookahead = 10;
// An encoder frame holds the picture, three half-pel planes and four
// low-resolution ones and its tables: about five bytes a pixel.
constexpr int64_t kEncoderBytesPerPixel = 5;
// A sliced encoder's frames, shared by its threads (measured): the pictures
// it is given, three and one per frame of lookahead, each with its
// low-resolution planes (three bytes a pixel), and the one it reconstructs
// and its reference (as kEncoderBytesPerPixel, two bytes a pixel without
// the half-pel planes).
constexpr int64_t kSlicedInputFrames = 3;
constexpr int64_t kInputBytesPerPixel = 3;
constexpr int64_t kReconstructedFrames = 2;
constexpr int64_t kFullPelBytesPerPixel = 2;
// Each decoder and encoder thread's tables, per 16x16 macroblock.
constexpr int64_t kTableBytesPerMacroblock = 96;
// The leaner plans' decoder threads and lookahead, and the output pictures
// (4K and more) whose encoder they change.
constexpr int64_t kLargeOutputPixels = 3840 * 2160;
constexpr int kLeanDecoderThreads = 3;
constexpr int kLeanLookahead = 5;
constexpr int kShortLookahead = 2;

int64_t pixels(int64_t width, int64_t height) { return std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0); }

// 8-bit 4:2:0: a byte and a half a pixel.
int64_t picture_bytes(int64_t width, int64_t height) { return pixels(width, height) * 3 / 2; }

int64_t macroblocks(int64_t width, int64_t height) { return ((width + 15) / 16) * ((height + 15) / 16); }

// No more pictures are held than the file has.
int64_t held(int64_t pictures, int64_t frames) { return frames > 0 ? std::min(pictures, frames) : pictures; }

int64_t encoder_bytes(const ThreadPlan& plan, int64_t frames, int64_t target_pixels) {
  const int64_t lookahead = plan.lookahead >= 0 ? plan.lookahead : kEncoderLookahead;
  if (!plan.sliced_encoder) {
    return held(plan.encoder_threads + plan.sync_lookahead + lookahead + kEncoderReferences, frames) *
           kEncoderBytesPerPixel * target_pixels;
  }
  const int64_t reconstructed = plan.full_pel_search ? kFullPelBytesPerPixel : kEncoderBytesPerPixel;
  return (held(kSlicedInputFrames + lookahead, frames) * kInputBytesPerPixel +
          held(kReconstructedFrames, frames) * reconstructed) *
         target_pixels;
}

// What memory_estimate tells, for plan as it is.
int64_t planned_bytes(const PictureWork& work, const ThreadPlan& plan) {
  const PictureSize& source = work.source;
  const int64_t target_width = work.target_width > 0 ? work.target_width : source.width;
  const int64_t target_height = work.target_height > 0 ? work.target_height : source.height;
  const int64_t decoded = (kOpeningPictures + held(plan.decoder_threads + kDecoderReferences, source.frames)) *
                          picture_bytes(source.width, source.height);
  const int64_t queued = held(plan.frames_in_flight, source.frames) * picture_bytes(target_width, target_height);
  const int64_t encoded = encoder_bytes(plan, source.frames, pixels(target_width, target_height));
  const int64_t encoder_tables = plan.sliced_encoder ? 1 : held(plan.encoder_threads, source.frames);
  const int64_t tables =
      kTableBytesPerMacroblock * (held(plan.decoder_threads, source.frames) * macroblocks(source.width, source.height) +
                                  encoder_tables * macroblocks(target_width, target_height));
  return kProgramBytes + decoded + queued + encoded + tables;
}

}  // namespace

ThreadPlan picture_plan(const ThreadPlan& plan, const PictureWork& work) {
  ThreadPlan lean = plan;
  if (planned_bytes(work, lean) <= kPictureMemory) return lean;
  struct Step {
    bool encoder;  // only for a large output picture: a small one's frames weigh little
    void (*apply)(ThreadPlan&);
  };
  // Ever leaner, each step on the ones before.
  const Step steps[] = {
      {true,
       [](ThreadPlan& p) {
         p.sliced_encoder = true;
         p.sync_lookahead = 0;
         p.lookahead = kLeanLookahead;
       }},
      {false,
       [](ThreadPlan& p) {
         p.frames_in_flight = 1;
         p.decoder_threads = std::min(p.decoder_threads, kLeanDecoderThreads);
       }},
      {true, [](ThreadPlan& p) { p.lookahead = kShortLookahead; }},
      {true, [](ThreadPlan& p) { p.lookahead = 0; }},
      {false,
       [](ThreadPlan& p) {
         p.decoder_threads = 1;
         p.frames_in_flight = 0;
       }},
      {true, [](ThreadPlan& p) { p.full_pel_search = true; }},
  };
  const int64_t target_pixels = work.target_width > 0 ? pixels(work.target_width, work.target_height)
                                                      : pixels(work.source.width, work.source.height);
  for (const Step& step : steps) {
    if (step.encoder && target_pixels < kLargeOutputPixels) continue;
    step.apply(lean);
    if (planned_bytes(work, lean) <= kPictureMemory) break;
  }
  return lean;
}

int64_t memory_estimate(const PictureWork& work, const ThreadPlan& plan) {
  return planned_bytes(work, picture_plan(plan, work));
}

std::string memory_need_text(int64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "needs about %.1f GiB of memory", static_cast<double>(bytes) / (1024.0 * kMiB));
  return text;
}

}  // namespace corvane
