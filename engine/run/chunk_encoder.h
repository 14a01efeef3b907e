#pragma once
// One chunk of a long file: read from its key frame by its own opening of the
// file, decoded, put through the picture path as the whole file would be, and
// encoded by its own encoder with the file encoder's settings; its packets go
// to the chunk queue. Reading and decoding, the picture path and the encoder
// each have a thread, with the plan's pictures (one) handed on between them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/run/chunk_plan.h"
#include "engine/run/chunk_queue.h"
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// What every chunk of a file shares.
struct ChunkSource {
  JobRecord& job;                // the file's: its settings and its stop
  const EngineGlobals& globals;  // the file's: its input, timeline and video encoder
  const std::string& path;
  const ChunkPlan& plan;
  AVRational decoder_rate{0, 1};   // the file's video decoder's frame rate
  std::atomic<int64_t>& pictures;  // pictures encoded, all chunks together
};

// Encodes the chunk into the queue and ends it there. 0, or the error (the
// queue is then stopped).
int encode_chunk(const ChunkSource& source, size_t chunk, ChunkQueue& queue);

}  // namespace corvane
