/*
 * Takes packets from several threads and writes them in chunk order, with one mutex held over all
 * state and during the writing itself. push writes or holds a packet; finish on the head chunk
 * advances head_ and writes what later chunks held, on the finishing thread. Each advance wakes
 * the threads in wait_turn.
 */
#include "engine/run/chunk_queue.h"

#include <algorithm>

namespace corvane {

ChunkQueue::ChunkQueue(size_t chunks, size_t most_ahead, Write write)
    : chunks_(chunks), most_ahead_(std::max<size_t>(most_ahead, 1)), write_(std::move(write)) {}

bool ChunkQueue::wait_turn(size_t chunk) {
  std::unique_lock<std::mutex> lock(mutex_);
  // With head_ 2 and most_ahead_ 3, chunks up to 4 may start.
  moved_.wait(lock, [&] { return stopped_ || chunk < head_ + most_ahead_; });
  return !stopped_;
}

int ChunkQueue::write_locked(AVPacket* packet) {
  // Runs with mutex_ held, so write_ must not call back into the queue.
  const int ret = write_(packet);
  av_packet_unref(packet);
  if (ret < 0 && result_ == 0) result_ = ret;
  if (ret < 0) {
    stopped_ = true;
    moved_.notify_all();
  }
  return ret;
}

int ChunkQueue::push(size_t chunk, AVPacket* packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A stop without an error leaves result_ at 0, so the head chunk still writes to its end.
  if (chunk == head_ && result_ == 0) return write_locked(packet);
  if (stopped_ || chunk >= chunks_.size()) {
    av_packet_unref(packet);
    return result_;
  }
  av::PacketPtr kept = av::make_packet();
  if (!kept) {
    av_packet_unref(packet);
    return AVERROR(ENOMEM);
  }
  av_packet_move_ref(kept.get(), packet);
  chunks_[chunk].packets.push_back(std::move(kept));
  return 0;
}

int ChunkQueue::write_on_locked() {
  while (head_ < chunks_.size()) {
    Held& held = chunks_[head_];
    while (!held.packets.empty()) {
      av::PacketPtr packet = std::move(held.packets.front());
      held.packets.pop_front();
      if (!stopped_) {
        const int ret = write_locked(packet.get());
        if (ret < 0) return ret;
      }
    }
    // An unfinished chunk stays head with nothing held, so its next push cannot overtake older
    // packets.
    if (!held.finished || stopped_) return 0;
    ++head_;
    moved_.notify_all();
  }
  return 0;
}

int ChunkQueue::finish(size_t chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (chunk >= chunks_.size()) return 0;
  chunks_[chunk].finished = true;
  if (chunk != head_) return 0;
  // After a stop head_ stays put, so no later chunk gets written.
  if (stopped_) {
    chunks_[chunk].packets.clear();
    return result_;
  }
  return write_on_locked();
}

void ChunkQueue::stop(int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (error < 0 && result_ == 0) result_ = error;
  stopped_ = true;
  for (Held& held : chunks_) held.packets.clear();
  moved_.notify_all();
}

bool ChunkQueue::writing(size_t chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  return chunk == head_;
}

bool ChunkQueue::stopped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

bool ChunkQueue::done() {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_ >= chunks_.size();
}

int ChunkQueue::result() {
  std::lock_guard<std::mutex> lock(mutex_);
  return result_;
}

}  // namespace corvane
