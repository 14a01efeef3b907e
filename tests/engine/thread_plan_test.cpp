// Thread counts of the conversion stages from the processor count.
#include <gtest/gtest.h>

#include <vector>

#include "engine/run/thread_plan.h"

namespace {

TEST(ThreadPlan, StagesShareTheProcessorsByTheirWork) {
  struct Case {
    int cores;
    int encoder, lookahead, decoder, scaler, jobs;
  };
  const Case cases[] = {
      {0, 1, 0, 1, 1, 1},     {1, 1, 0, 1, 1, 1},    {2, 2, 0, 2, 1, 2},     {4, 4, 0, 4, 1, 4},
      {6, 4, 2, 6, 1, 6},     {8, 5, 2, 6, 4, 8},    {15, 10, 5, 6, 4, 15},  {32, 21, 10, 13, 4, 16},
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

// The shares handed out as a batch starts its first files, up to jobs at once.
std::vector<int> starting_shares(int machine, int files, int jobs) {
  std::vector<int> shares;
  int free = machine;
  for (int left = files; left > 0 && static_cast<int>(shares.size()) < jobs; --left) {
    const int slots = jobs - static_cast<int>(shares.size());
    shares.push_back(corvane::batch_share(machine, free, slots, left, false));
    free -= shares.back();
  }
  return shares;
}

TEST(ThreadPlan, ABatchSharesEveryProcessorAmongItsFiles) {
  EXPECT_EQ(starting_shares(15, 8, 15), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(starting_shares(15, 2, 15), (std::vector<int>{7, 8}));
  EXPECT_EQ(starting_shares(15, 40, 2), (std::vector<int>{7, 8}));
  EXPECT_EQ(starting_shares(4, 40, 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(starting_shares(2, 3, 2), (std::vector<int>{1, 1}));
}

TEST(ThreadPlan, TheLastFilesTakeOverWhatTheFinishedOnesLeave) {
  struct Case {
    int free, files_left;
    bool some_ended;
    int share;
  };
  const Case cases[] = {
      {1, 25, true, 1},  {1, 5, true, 3},  {1, 1, true, 15}, {4, 2, true, 7},
      {1, 1, false, 1},  {0, 3, false, 1}, {30, 1, true, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.free << " free, " << c.files_left << " left");
    EXPECT_EQ(corvane::batch_share(15, c.free, 1, c.files_left, c.some_ended), c.share);
  }
}

}  // namespace
