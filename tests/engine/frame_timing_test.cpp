// When pictures are shown and where sound goes: the tick arithmetic alone.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/timing/frame_timing.h"
#include "engine/timing/sound_timeline.h"

namespace {

using corvane::ConstantRate;
using corvane::SourceTimes;

// Output frames as (tick, picture number) for pictures starting at the given
// ticks, the last one ending at `end`.
std::vector<std::pair<int64_t, int>> constant_rate_frames(const std::vector<int64_t>& starts, int64_t end,
                                                          int64_t fill_limit = INT64_MAX) {
  // Each call gets its own ConstantRate, because show() depends on the pictures shown before it.
  ConstantRate rate(fill_limit);
  std::vector<std::pair<int64_t, int>> frames;
  auto add = [&](const ConstantRate::Run& run, int picture) {
    // A run covers ticks first up to but not including first + count, so a picture with count 0
    // leaves no frame. That is how dropped pictures go missing from the list.
    for (int64_t n = run.first; n < run.first + run.count; ++n) frames.emplace_back(n, picture);
  };
  // show() returns the run of the picture before the one just given, since a picture's length is
  // known only when the next one starts; hence i - 1. With starts 0, 2, 4, show(2) yields ticks 0
  // and 1 for picture 0. The first call must return an empty run, or a picture -1 would appear.
  for (size_t i = 0; i < starts.size(); ++i) add(rate.show(starts[i]), static_cast<int>(i) - 1);
  // No later start closes the last picture, so finish() does, with `end` as its limit.
  add(rate.finish(end), static_cast<int>(starts.size()) - 1);
  return frames;
}

TEST(ConstantRate, ShowsThePictureOnScreenAtEachOutputFrame) {
  using Frames = std::vector<std::pair<int64_t, int>>;
  const struct {
    const char* what;
    std::vector<int64_t> starts;
    int64_t end;
    // With limit 10, the jump from 1 to 1000 is closed up: the picture at 1000 lands on tick 2 and
    // the one at 1001 on tick 3.
    int64_t fill_limit;
    Frames frames;
  } cases[] = {
      {"same rate", {0, 1, 2}, 3, INT64_MAX, {{0, 0}, {1, 1}, {2, 2}}},
      {"twice the rate repeats", {0, 2, 4}, 6, INT64_MAX, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {"lower rate drops the earlier of a tick", {0, 0, 1, 1, 2}, 3, INT64_MAX, {{0, 1}, {1, 3}, {2, 4}}},
      {"a gap repeats the picture before it", {0, 1, 4}, 5, INT64_MAX, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}}},
      {"a late start stays late", {3, 4}, 5, INT64_MAX, {{3, 0}, {4, 1}}},
      {"before time 0 only what is on screen at 0", {-2, -1, 1}, 2, INT64_MAX, {{0, 1}, {1, 2}}},
      {"a gap past the fill limit is not filled", {0, 1, 1000, 1001}, 1002, 10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"a lone picture without length is shown once", {5}, 5, INT64_MAX, {{5, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(constant_rate_frames(c.starts, c.end, c.fill_limit), c.frames) << c.what;
  }
}

TEST(SourceTimes, KeepsTimesAndMendsMissingOrRepeatedOnes) {
  // Order matters: the rows run through one SourceTimes, each placed against the row before. Time
  // 120 without duration gets 120 - 40 = 80, and time 100 becomes 122 because 121 was the last
  // time given out.
  const struct {
    bool has_time;
    int64_t time;
    int64_t duration;
    int64_t placed_time;
    int64_t placed_duration;
  } steps[] = {
      {true, 0, 40, 0, 40},
      {false, 0, 0, 40, 40},     // no time: after the previous by its duration
      {true, 120, 0, 120, 80},   // no duration: the gap before it
      {true, 120, 40, 121, 40},  // the same time again: one tick later
      {true, 100, 40, 122, 40},  // going back: one tick later, never dropped
      {true, 200, 40, 200, 40},
  };
  SourceTimes times(25);
  for (const auto& s : steps) {
    const SourceTimes::Placed placed = times.place(s.has_time, s.time, s.duration);
    EXPECT_EQ(placed.time, s.placed_time) << s.time;
    EXPECT_EQ(placed.duration, s.placed_duration) << s.time;
  }
  SourceTimes first(25);
  EXPECT_EQ(first.place(false, 0, 0).time, 0);
  // The gap from the time just placed, 10 - 0, wins over the fallback of 25.
  EXPECT_EQ(first.place(true, 10, 0).duration, 10);
  SourceTimes untold(25);
  EXPECT_EQ(untold.place(true, 0, 0).duration, 25);  // nothing known yet: the fallback
}

TEST(PictureDurations, FoundByTimeInAnyOrder) {
  corvane::PictureDurations durations;
  durations.sent(0, 40);
  durations.sent(40, 80);
  durations.sent(120, 40);
  // Lookup is by exact start time, so 40 can be taken before 0. A time with no entry left gives 0.
  EXPECT_EQ(durations.take(40), 80);
  EXPECT_EQ(durations.take(0), 40);
  EXPECT_EQ(durations.take(40), 0);  // taken already
  EXPECT_EQ(durations.take(120), 40);
}

TEST(SoundPlacement, GapsGetSilenceOverlapsAreTrimmed) {
  const struct {
    const char* what;
    // Offsets within the tolerance are left alone: 5000 - 4096 = 904 is under 1024. Beyond it the
    // whole offset is corrected, not just the excess: 10000 - 4096 = 5904 of silence, or 4096 -
    // 2000 = 2096 trimmed.
    int64_t start, next, tolerance, fill_limit;
    int64_t silence, trim;
  } cases[] = {
      {"first sound starts late", 44100, 0, 0, INT64_MAX, 44100, 0},
      {"first sound partly before time 0", -300, 0, 0, INT64_MAX, 0, 300},
      {"in step", 4096, 4096, 1024, INT64_MAX, 0, 0},
      {"jitter within a frame", 5000, 4096, 1024, INT64_MAX, 0, 0},
      {"a gap", 10000, 4096, 1024, INT64_MAX, 5904, 0},
      {"an overlap", 2000, 4096, 1024, INT64_MAX, 0, 2096},
      {"a small overlap", 3500, 4096, 1024, INT64_MAX, 0, 0},
      {"a gap past the fill limit", 1000000, 4096, 1024, 500000, 0, 0},
  };
  for (const auto& c : cases) {
    const corvane::SoundPlacement placed = corvane::place_sound(c.start, c.next, c.tolerance, c.fill_limit);
    EXPECT_EQ(placed.silence, c.silence) << c.what;
    EXPECT_EQ(placed.trim, c.trim) << c.what;
  }
}

}  // namespace
