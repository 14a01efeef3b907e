// A stage takes every frame handed to it, also once it has failed: on its own
// thread or inline, the sender's frame is empty after put, so that the next
// picture referenced into it leaks nothing.
#include <gtest/gtest.h>

#include "engine/av_ptr.h"
#include "engine/run/stage.h"

namespace {

TEST(Stage, PutAlwaysTakesTheFrameAlsoAfterAFailure) {
  for (const bool own_thread : {true, false}) {
    SCOPED_TRACE(own_thread ? "own thread" : "inline");
    corvane::av::FramePtr picture = corvane::av::make_frame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = 64;
    picture->height = 48;
    ASSERT_EQ(av_frame_get_buffer(picture.get(), 0), 0);
    int handled = 0;
    corvane::Stage stage(
        own_thread, 3, "test stage", [&](AVFrame*) { return ++handled == 2 ? AVERROR(EIO) : 0; }, [] { return 0; });
    // Handed on as the picture path does: a new reference in the same shell each time.
    corvane::av::FramePtr hand_on = corvane::av::make_frame();
    int failures = 0;
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(av_frame_ref(hand_on.get(), picture.get()), 0);
      failures += stage.put(hand_on.get()) < 0 ? 1 : 0;
      EXPECT_EQ(hand_on->buf[0], nullptr) << i;
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(stage.close(), AVERROR(EIO));
  }
}

}  // namespace
