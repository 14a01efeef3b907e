// Thread counts of the conversion stages from the processor count.
#include <gtest/gtest.h>

#include <vector>

#include "engine/run/memory_budget.h"
#include "engine/run/memory_estimate.h"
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

// What a conversion is told to need, against what such ones were measured
// to take at their peak (a 16000x16000 picture of one frame: 2.45 GiB on one
// processor, 2.67 GiB on 15).
TEST(MemoryEstimate, FollowsThePictureSizeFramesAndThreads) {
  using corvane::PictureWork;
  constexpr double kGiB = 1024.0 * 1024 * 1024;
  struct Case {
    const char* what;
    PictureWork work;
    int cores;
    double at_least_gib, at_most_gib;
  };
  const Case cases[] = {
      {"one huge frame, one processor", {{16000, 16000, 1}, 0, 0}, 1, 2.45, 3.2},
      {"one huge frame, 15 processors", {{16000, 16000, 1}, 0, 0}, 15, 2.67, 3.4},
      {"a huge film cannot fit a 16 GiB machine", {{16000, 16000, 0}, 0, 0}, 15, 16, 64},
      {"a huge film made small", {{16000, 16000, 0}, 1280, 720}, 15, 4, 8},
      {"a short small clip", {{320, 240, 50}, 0, 0}, 15, 0.1, 0.3},
      {"a 1080p film", {{1920, 1080, 0}, 0, 0}, 15, 0.3, 1.5},
      {"nothing known of the picture", {{0, 0, 0}, 0, 0}, 15, 0.1, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double gib = static_cast<double>(corvane::memory_estimate(c.work, corvane::thread_plan(c.cores))) / kGiB;
    EXPECT_GE(gib, c.at_least_gib);
    EXPECT_LE(gib, c.at_most_gib);
  }
  EXPECT_EQ(corvane::memory_need_text(static_cast<int64_t>(5.4 * kGiB)), "needs about 5.4 GiB of memory");
}

TEST(MemoryBudget, ReadsAvailableMemoryAndTheGroupsRoom) {
  EXPECT_EQ(corvane::mem_available_from("MemTotal: 100 kB\nMemFree: 50 kB\nMemAvailable: 70 kB\n"), 70 * 1024);
  EXPECT_EQ(corvane::mem_available_from("MemTotal: 100 kB\n"), -1);
  EXPECT_EQ(corvane::mem_available_from(""), -1);
  struct Case {
    const char* limit;
    const char* usage;
    int64_t room;
  };
  const Case cases[] = {
      {"1073741824\n", "73741824\n", 1000000000},
      {"max\n", "5000\n", -1},                  // v2 without a limit
      {"9223372036854771712\n", "5000\n", -1},  // v1 without a limit
      {"1000\n", "2000\n", 0},                  // over its limit already
      {"1000\n", "", 1000},
      {"", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(corvane::cgroup_room_from(c.limit, c.usage), c.room);
  }
}
