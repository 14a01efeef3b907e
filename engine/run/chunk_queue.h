#pragma once
// The packets of chunks encoded side by side, written into the one output in
// chunk order: the chunk being written goes straight through, later ones wait
// in memory (compressed) until the chunks before them have ended. A chunk may
// start only a few chunks ahead of the one being written, which bounds what
// waits.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

class ChunkQueue {
 public:
  // Writes a packet into the output and takes its data. Negative: failed.
  using Write = std::function<int(AVPacket*)>;

  ChunkQueue(size_t chunks, size_t most_ahead, Write write);

  // Waits until the chunk may start; false once the queue has stopped.
  bool wait_turn(size_t chunk);

  // The chunk's next packet (its content is taken): written now when the
  // chunk is the one being written, kept otherwise; dropped once stopped
  // unless the chunk is being written. Negative when writing failed.
  int push(size_t chunk, AVPacket* packet);

  // The chunk has given its last packet: the chunks after it are written as
  // far as they have come. Negative when writing failed.
  int finish(size_t chunk);

  // Nothing past the chunk being written will be written (a stop, or a
  // failure with its error).
  void stop(int error = 0);

  // True for the chunk being written (and on) once the queue has stopped,
  // nothing after it will be.
  bool writing(size_t chunk);
  bool stopped();
  // Every chunk written.
  bool done();
  // The first failure, or 0.
  int result();

 private:
  struct Held {
    std::deque<av::PacketPtr> packets;
    bool finished = false;
  };
  int write_locked(AVPacket* packet);
  int write_on_locked();

  std::mutex mutex_;
  std::condition_variable moved_;
  std::vector<Held> chunks_;
  size_t head_ = 0;  // the chunk being written
  size_t most_ahead_;
  Write write_;
  bool stopped_ = false;
  int result_ = 0;
};

}  // namespace corvane
