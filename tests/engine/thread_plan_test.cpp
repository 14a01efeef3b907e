// Thread counts of the conversion stages from the processor count.
#include <gtest/gtest.h>

#include <tuple>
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
  // From 6 processors on, the encoder gets two thirds and the lookahead one third, both rounded
  // down: 8 gives 5 and 2. Below that the encoder takes them all. A count of 0 is planned like 1,
  // and batch jobs stop at 16.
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
  // Plays the start of a batch with no file ended yet: each share is taken off the free processors
  // before the next is asked for.
  std::vector<int> shares;
  int free = machine;
  for (int left = files; left > 0 && static_cast<int>(shares.size()) < jobs; --left) {
    // Places still to fill, counting the one being filled now.
    const int slots = jobs - static_cast<int>(shares.size());
    shares.push_back(corvane::batch_share(machine, free, slots, left, false));
    free -= shares.back();
  }
  return shares;
}

TEST(ThreadPlan, ABatchSharesEveryProcessorAmongItsFiles) {
  // Each share is the free processors divided by the files still to start, rounded down: 15 / 8 =
  // 1, then 14 / 7 = 2 for each of the rest, so the remainder goes to later files and nothing is
  // left idle.
  EXPECT_EQ(starting_shares(15, 8, 15), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(starting_shares(15, 2, 15), (std::vector<int>{7, 8}));
  // With more files than places the places count: 15 / 2 = 7, then 8 / 1 = 8.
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
    // Once a file has ended, the whole machine is divided by the files left, even if fewer are
    // free: 15 / 5 = 3 with 1 free. Before that only free processors count. A share is never below
    // 1 or above the machine's 15.
    EXPECT_EQ(corvane::batch_share(15, c.free, 1, c.files_left, c.some_ended), c.share);
  }
}

}  // namespace

// What a conversion is told to need, against what such ones were measured
// to take at their peak: a 16000x16000 picture of one frame 1.69 GiB on one
// processor, 1.81 GiB on 15; a 3-second 7680x4320 H.264 film at its size
// 1.29 GiB; five 8192x8192 PNG pictures 1.33 GiB.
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
      {"one huge frame, one processor", {{16000, 16000, 1}, 0, 0}, 1, 1.69, 3.0},
      {"one huge frame, 15 processors", {{16000, 16000, 1}, 0, 0}, 15, 1.81, 3.0},
      {"a huge film, on the leanest plan", {{16000, 16000, 0}, 0, 0}, 15, 4, 8},
      {"a huge film made small: its decoded pictures", {{16000, 16000, 0}, 1280, 720}, 15, 2, 4},
      {"an 8K film at its size", {{7680, 4320, 90}, 0, 0}, 15, 1.29, 2.0},
      {"five 8192x8192 pictures", {{8192, 8192, 5}, 0, 0}, 15, 1.33, 2.0},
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

namespace {

// decoder, encoder, sync lookahead, lookahead, frames in flight, sliced, full pel
using PlanFields = std::tuple<int, int, int, int, int, bool, bool>;

PlanFields fields(const corvane::ThreadPlan& p) {
  return {p.decoder_threads,  p.encoder_threads, p.sync_lookahead, p.lookahead,
          p.frames_in_flight, p.sliced_encoder,  p.full_pel_search};
}

}  // namespace

// Ordinary sizes keep the machine's plan; huge pictures keep fewer in
// flight, as few as their size needs. The estimate the batch plans with is
// that of the plan the conversion then runs on.
TEST(PicturePlan, HugePicturesKeepFewerPicturesInFlight) {
  using corvane::PictureWork;
  for (const int cores : {1, 2, 4, 8, 15, 32}) {
    SCOPED_TRACE(cores);
    const corvane::ThreadPlan plan = corvane::thread_plan(cores);
    for (const PictureWork& work :
         {PictureWork{{1920, 1080, 0}, 0, 0}, PictureWork{{1920, 1080, 0}, 1280, 720},
          PictureWork{{3840, 2160, 0}, 1920, 1080}, PictureWork{{7680, 4320, 0}, 1280, 720}}) {
      EXPECT_EQ(fields(corvane::picture_plan(plan, work)), fields(plan)) << work.source.width;
    }
  }
  struct Case {
    const char* what;
    PictureWork work;
    PlanFields plan;
  };
  const Case cases[] = {
      {"an 8K film", {{7680, 4320, 90}, 0, 0}, PlanFields{3, 10, 0, 2, 1, true, false}},
      {"five 8192x8192 pictures", {{8192, 8192, 5}, 0, 0}, PlanFields{1, 10, 0, 0, 0, true, true}},
      // The encoder's small pictures stay as many.
      {"a 16000x16000 film made small", {{16000, 16000, 0}, 1280, 720}, PlanFields{1, 10, 5, -1, 0, false, false}},
  };
  const corvane::ThreadPlan machine = corvane::thread_plan(15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const corvane::ThreadPlan fitted = corvane::picture_plan(machine, c.work);
    EXPECT_EQ(fields(fitted), c.plan);
    EXPECT_EQ(fields(corvane::picture_plan(fitted, c.work)), c.plan);
    EXPECT_EQ(corvane::memory_estimate(c.work, machine), corvane::memory_estimate(c.work, fitted));
  }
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
