// Thread counts of the conversion stages from the processor count.
#include <gtest/gtest.h>

#include "engine/thread_plan.h"

namespace {

TEST(ThreadPlan, StagesShareTheProcessorsByTheirWork) {
  struct Case {
    int cores;
    int encoder, lookahead, decoder, scaler, jobs;
  };
  const Case cases[] = {
      {0, 1, 0, 1, 1, 1},     {1, 1, 0, 1, 1, 1},    {2, 2, 0, 2, 1, 1},     {4, 4, 0, 4, 1, 1},
      {6, 4, 4, 4, 1, 6},     {8, 5, 5, 4, 4, 8},    {15, 10, 10, 6, 4, 15}, {32, 21, 21, 13, 4, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cores);
    const corvane::ThreadPlan plan = corvane::thread_plan(c.cores);
    EXPECT_EQ(plan.encoder_threads, c.encoder);
    EXPECT_EQ(plan.sync_lookahead, c.lookahead);
    EXPECT_EQ(plan.decoder_threads, c.decoder);
    EXPECT_EQ(plan.scaler_threads, c.scaler);
    EXPECT_EQ(plan.batch_jobs, c.jobs);
  }
}

TEST(ThreadPlan, ConversionsSideBySideSplitTheProcessors) {
  EXPECT_EQ(corvane::cores_per_job(15, 4), 3);
  EXPECT_EQ(corvane::cores_per_job(15, 1), 15);
  EXPECT_EQ(corvane::cores_per_job(2, 4), 1);
  EXPECT_EQ(corvane::cores_per_job(8, 0), 8);
}

}  // namespace
