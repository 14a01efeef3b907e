#pragma once
// When each picture is shown in the output: its own time kept, or a constant
// rate made by repeating and dropping pictures as the ffmpeg program's fps
// filter does. Plain tick arithmetic, no FFmpeg objects.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace corvane {

// Source times made strictly increasing, in source ticks from time 0.
class SourceTimes {
 public:
  struct Placed {
    int64_t time;
    int64_t duration;
  };
  // fallback_duration: how long a picture lasts when neither it nor the
  // pictures before it tell.
  explicit SourceTimes(int64_t fallback_duration = 1) : fallback_(fallback_duration > 0 ? fallback_duration : 1) {}

  // A picture without a time (has_time false) follows the previous one by its
  // duration; a time that does not increase is moved one tick past the
  // previous one. A duration of 0 or less is unknown: the last gap between
  // pictures stands in for it.
  Placed place(bool has_time, int64_t time, int64_t duration);

 private:
  int64_t fallback_;
  bool started_ = false;
  int64_t last_ = 0;
  int64_t last_duration_ = 0;  // of the last picture placed
  int64_t gap_ = 0;            // between the last two pictures
};

// Output frames of a constant rate: output frame n shows the picture on
// screen at tick n. Each picture starts at the tick nearest its time; of
// pictures that start at the same tick only the last is shown.
class ConstantRate {
 public:
  // Output frames [first, first + count) that show one picture.
  struct Run {
    int64_t first;
    int64_t count;
  };
  // fill_limit: past this tick a gap is not filled; the picture follows on the
  // next output frame.
  explicit ConstantRate(int64_t fill_limit = INT64_MAX) : fill_limit_(fill_limit) {}

  // A new picture starting at tick `at`: returns the frames of the picture
  // held until now (count 0 when it is dropped or there is none). Nothing is
  // shown before tick 0.
  Run show(int64_t at);

  // The held picture until tick `end` (its end): its last frames. A stream
  // that would show nothing at all shows its last picture once.
  Run finish(int64_t end);

 private:
  int64_t fill_limit_;
  bool holding_ = false;
  int64_t next_ = 0;  // the next output frame to fill
  bool shown_any_ = false;
};

// Durations of the pictures an encoder holds, found again by time when their
// packets come out, in whatever order the encoder gives them.
class PictureDurations {
 public:
  void sent(int64_t pts, int64_t duration) {
    if (sent_.size() >= kMostHeld) sent_.pop_front();
    sent_.emplace_back(pts, duration);
  }
  // The duration sent with this time (and forgets it); 0 when there is none.
  int64_t take(int64_t pts);

 private:
  static constexpr size_t kMostHeld = 256;  // far more than an encoder delays
  std::deque<std::pair<int64_t, int64_t>> sent_;
};

}  // namespace corvane
