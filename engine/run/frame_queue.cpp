/*
 * Passes frames between threads through a bounded first-in, first-out list, with one mutex
 * guarding the list, the spare shells and both end flags. Closing lets the frames still queued be
 * taken; aborting drops them and ends both sides' waits. Emptied shells come back through
 * recycle(), so push() allocates only when none is spare.
 */
#include "engine/run/frame_queue.h"

namespace corvane {

bool FrameQueue::push(int stream_index, AVFrame* frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  not_full_.wait(lock, [this] { return aborted_ || items_.size() < depth_; });
  if (aborted_) return false;
  av::FramePtr shell;
  if (!spare_.empty()) {
    shell = std::move(spare_.back());
    spare_.pop_back();
  } else {
    shell = av::make_frame();
    // The caller's frame still holds its content here, as it is moved only once a shell exists.
    if (!shell) return false;
  }
  av_frame_move_ref(shell.get(), frame);
  items_.push_back(Item{stream_index, std::move(shell)});
  not_empty_.notify_one();
  return true;
}

bool FrameQueue::pop(int& stream_index, av::FramePtr& frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  not_empty_.wait(lock, [this] { return aborted_ || closed_ || !items_.empty(); });
  // After close() with two frames queued, two more calls succeed and the third returns false.
  if (aborted_ || items_.empty()) return false;
  stream_index = items_.front().stream_index;
  frame = std::move(items_.front().frame);
  items_.pop_front();
  not_full_.notify_one();
  return true;
}

void FrameQueue::recycle(av::FramePtr frame) {
  if (!frame) return;
  av_frame_unref(frame.get());
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(std::move(frame));
}

void FrameQueue::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  not_empty_.notify_all();
}

void FrameQueue::abort() {
  std::lock_guard<std::mutex> lock(mutex_);
  aborted_ = true;
  items_.clear();
  not_full_.notify_all();
  not_empty_.notify_all();
}

}  // namespace corvane
