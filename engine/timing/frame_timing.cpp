/*
 * Works out display times from state carried between calls, so pictures must come in order.
 * ConstantRate knows a picture's frame count when the next one arrives, which is why finish must
 * follow the last show.
 */
#include "engine/timing/frame_timing.h"

#include <algorithm>

namespace corvane {

SourceTimes::Placed SourceTimes::place(bool has_time, int64_t time, int64_t duration) {
  if (!has_time) time = started_ ? last_ + last_duration_ : 0;
  if (started_ && time <= last_) time = last_ + 1;
  if (started_) gap_ = time - last_;
  const int64_t known = duration > 0 ? duration : (gap_ > 0 ? gap_ : fallback_);
  started_ = true;
  last_ = time;
  last_duration_ = known;
  return Placed{time, known};
}

ConstantRate::Run ConstantRate::show(int64_t at) {
  if (!holding_) {
    holding_ = true;
    next_ = std::max<int64_t>(at, 0);
    return Run{next_, 0};
  }
  // Past the limit a jump counts as one frame: with limit 100 and next_ 98, a picture at 5000 is
  // moved to 99 and the held one is shown once.
  if (at > fill_limit_ && at > next_ + 1) at = next_ + 1;
  if (at <= next_) return Run{next_, 0};  // replaced before its first frame
  const Run run{next_, at - next_};
  next_ = at;
  shown_any_ = true;
  return run;
}

ConstantRate::Run ConstantRate::finish(int64_t end) {
  if (!holding_) return Run{next_, 0};
  holding_ = false;
  if (end > fill_limit_ && end > next_ + 1) end = next_ + 1;
  int64_t count = std::max<int64_t>(end - next_, 0);
  if (count == 0 && !shown_any_) count = 1;
  const Run run{next_, count};
  next_ += count;
  shown_any_ = shown_any_ || count > 0;
  return run;
}

int64_t PictureDurations::take(int64_t pts) {
  // Of entries with equal times the oldest is taken first.
  const auto found = std::find_if(sent_.begin(), sent_.end(), [pts](const auto& entry) { return entry.first == pts; });
  if (found == sent_.end()) return 0;
  const int64_t duration = found->second;
  sent_.erase(found);
  return duration;
}

}  // namespace corvane
