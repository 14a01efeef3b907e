#pragma once
// Whether a long file is cut into chunks encoded side by side, and where: at
// the source's key frames, into chunks of about 20 s, never where the
// picture's rate changes. Files whose cuts could move a picture, a stamp, a
// subtitle or a chapter are left whole, and so is an output kept as a
// resumable part.
#include <cstdint>
#include <vector>

#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"
#include "engine/run/thread_plan.h"

namespace corvane {

struct ChunkPlan {
  // Each chunk's first key frame as a decoding stamp of the video stream; the
  // first chunk starts at the file's start (its entry is unused).
  std::vector<int64_t> starts;
  ChunkThreads threads;
  bool chunked() const { return starts.size() >= 2 && threads.workers >= 2; }
};

// A key frame where a chunk may begin: its time in seconds, and whether the
// picture's rate is the same on both sides of it.
struct KeyFrame {
  double seconds = 0;
  bool steady = true;
};

// Which of the key frames (in order) begin the second and later chunks of a
// file that ends at end_seconds: each chunk at least chunk_seconds long, the
// last one at least three quarters of that. Empty: one chunk.
std::vector<size_t> chunk_cuts(const std::vector<KeyFrame>& keys, double end_seconds, double chunk_seconds);

// The chunks side by side a file of this length may be cut into at most,
// before it is opened (workers 0: it is converted whole): what a batch
// counts on for a file planned for cores processors.
ChunkThreads possible_chunks(double duration_seconds, int cores, int64_t source_pixels, int64_t target_pixels);

// How long the chunks of a file that ends at end_seconds are with at most
// most of them side by side: at least 20 s, as many as a whole number of
// rounds of most, so that the chunks of a round end together and few
// finished ones wait to be written.
double chunk_length(double end_seconds, int most);

// The plan for the entry whose input and decoders are open and whose output
// is made, before its encoders are: they open with the chunks' threads.
ChunkPlan plan_chunks(const JobRecord& job, const EngineGlobals& globals, int entry);

}  // namespace corvane
