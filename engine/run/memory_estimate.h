#pragma once
// How much memory a conversion needs, told from its picture before it starts:
// at a large picture size the decoder's and the encoder's pictures outweigh
// everything else, and a few files side by side can need more than the
// machine has.
#include <cstdint>
#include <string>

#include "engine/run/thread_plan.h"

namespace corvane {

// What the probe tells of a file's picture.
struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  int64_t frames = 0;  // 0: not known
};

// The picture a conversion decodes and the one it encodes (the same size
// when it keeps the source's).
struct PictureWork {
  PictureSize source;
  int32_t target_width = 0;
  int32_t target_height = 0;
};

// The plan for work's pictures: plan itself where the pictures it keeps in
// flight fit in 1.5 GiB (every ordinary size), else the first of ever leaner
// ones that fits, or the leanest: for an output of 4K and more, the
// encoder's threads each take a slice of every picture, with a shorter
// lookahead; one picture queued between the stages and at most three
// decoder threads; a shorter lookahead, then none; one decoder thread and
// the stages one after the other on the reading thread; last, for a large
// output, motion searched by whole pixels.
ThreadPlan picture_plan(const ThreadPlan& plan, const PictureWork& work);

// Bytes a conversion of work needs at most on picture_plan(plan, work): the
// program itself, the input's opening, the decoder's pictures (one per frame
// thread and its references), the pictures between the stages and the
// encoder's (each with its half-pel and low-resolution planes, one per frame
// thread and per frame of lookahead; those of a sliced encoder shared by its
// threads), and every thread's tables. A file of few frames holds no more
// pictures than it has, nor keeps more threads busy.
int64_t memory_estimate(const PictureWork& work, const ThreadPlan& plan);

// "needs about N GiB of memory", N with one decimal.
std::string memory_need_text(int64_t bytes);

}  // namespace corvane
