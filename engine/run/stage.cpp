/*
 * Passes frames from put() to handle_, either through queue_ to the loop in run() or directly on
 * the caller's thread. Both ways call finish_ once, even after a failure, and gather errors
 * through note(). close() ends the feeding and returns the result.
 */
#include "engine/run/stage.h"

#include <system_error>

#include "engine/run/thread_name.h"

namespace corvane {

Stage::Stage(bool own_thread, size_t depth, std::string name, Handle handle, Finish finish)
    : queue_(depth), handle_(std::move(handle)), finish_(std::move(finish)), name_(std::move(name)),
      own_thread_(own_thread) {
  if (!own_thread_) return;
  try {
    // Started in the body, once the members run() uses are built.
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    own_thread_ = false;  // no thread to be had (memory short): the same work, inline
  }
}

Stage::~Stage() { close(); }

void Stage::note(int ret) {
  // A real failure replaces AVERROR_EXIT but not an earlier real one: AVERROR_EXIT, -5, -12 leaves
  // -5.
  if (ret < 0 && (result_ == 0 || result_ == AVERROR_EXIT)) result_ = ret;
}

void Stage::run() {
  name_this_thread(name_);
  int index = 0;
  av::FramePtr frame;
  while (queue_.pop(index, frame)) {
    const int ret = handle_(frame.get());
    queue_.recycle(std::move(frame));
    if (ret < 0) {
      note(ret);
      queue_.abort();  // the feeder's next put fails
      break;
    }
  }
  note(finish_());
}

int Stage::put(AVFrame* frame) {
  if (own_thread_) {
    if (queue_.push(0, frame)) return 0;
    av_frame_unref(frame);  // a stopped stage still takes the frame
    return AVERROR_EXIT;
  }
  if (failed_) {
    av_frame_unref(frame);
    return AVERROR_EXIT;
  }
  const int ret = handle_(frame);
  av_frame_unref(frame);
  if (ret < 0) {
    note(ret);
    failed_ = true;
    return AVERROR_EXIT;
  }
  return 0;
}

int Stage::close() {
  if (closed_) return result_;
  closed_ = true;
  if (own_thread_) {
    queue_.close();
    // Once joined, run() no longer writes result_, so reading it below needs no lock.
    thread_.join();
  } else {
    note(finish_());
  }
  return result_;
}

// Goes by the list's order, not by time: AVERROR_EXIT, 0, -5, -12 gives -5.
int first_failure(std::initializer_list<int> results) {
  int exit = 0;
  for (const int ret : results) {
    if (ret == AVERROR_EXIT) {
      exit = ret;
    } else if (ret < 0) {
      return ret;
    }
  }
  return exit;
}

}  // namespace corvane
