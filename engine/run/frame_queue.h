#pragma once
// Decoded frames handed from the reading thread to the encoding thread, in
// order, with a bounded depth so decoding runs only a little ahead.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

class FrameQueue {
 public:
  explicit FrameQueue(size_t depth) : depth_(depth) {}

  // Moves the frame's content in (frame is left empty). Waits while the queue
  // is full. False once the taker has given up, or out of memory.
  bool push(int stream_index, AVFrame* frame);

  // The next frame in order. Waits for one; false when the queue is closed and
  // empty or the taker has given up.
  bool pop(int& stream_index, av::FramePtr& frame);

  // Hands back a handled frame so its shell is used again.
  void recycle(av::FramePtr frame);

  // No more frames will come.
  void close();

  // The taker stops: waiting pushes return false.
  void abort();

 private:
  struct Item {
    int stream_index;
    av::FramePtr frame;
  };
  std::mutex mutex_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<Item> items_;
  std::vector<av::FramePtr> spare_;
  size_t depth_;
  bool closed_ = false;
  bool aborted_ = false;
};

}  // namespace corvane
