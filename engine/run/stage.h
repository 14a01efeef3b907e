#pragma once
// One step of a conversion (scaling, video encoding, sound) on its own
// thread, fed in order through a bounded queue; or, run inline, on the
// thread that feeds it, for an output that must match a one-thread run.
#include <functional>
#include <string>
#include <thread>

#include "engine/run/frame_queue.h"

namespace corvane {

class Stage {
 public:
  // Takes one frame (its content is released afterwards). Negative: failed.
  using Handle = std::function<int(AVFrame*)>;
  // After the last frame, and also after a failure: drains what the step holds.
  using Finish = std::function<int()>;

  // name: its thread's, as the system shows it.
  Stage(bool own_thread, size_t depth, std::string name, Handle handle, Finish finish);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Hands a frame on: its content is always taken, frame is left empty, also
  // on failure. AVERROR_EXIT once the stage has stopped on a failure.
  int put(AVFrame* frame);

  // No more frames: waits until the stage has taken the rest and finished.
  // Returns its first failure, or 0.
  int close();

 private:
  void run();
  void note(int ret);

  FrameQueue queue_;
  Handle handle_;
  Finish finish_;
  std::string name_;
  bool own_thread_;
  bool closed_ = false;
  bool failed_ = false;  // inline: a frame failed
  int result_ = 0;
  std::thread thread_;
};

// The first real failure of a conversion's parts: a part that only stopped
// because another failed (AVERROR_EXIT) counts last.
int first_failure(std::initializer_list<int> results);

}  // namespace corvane
