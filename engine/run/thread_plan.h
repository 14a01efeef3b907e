#pragma once
// How many threads each stage of a conversion gets on a machine, and how a
// batch converted side by side shares the machine's processors.

#include <cstdint>

namespace corvane {

struct ThreadPlan {
  int encoder_threads = 1;  // video encoder (libx264 frame threads)
  int sync_lookahead = 0;   // libx264 frames of threaded lookahead; 0 keeps its own choice
  int decoder_threads = 1;
  int scaler_threads = 1;   // libswscale slice threads
  int batch_jobs = 1;       // conversions side by side for a batch of files
  // Pictures in flight, fewer for huge pictures (picture_plan in memory_estimate.h):
  bool sliced_encoder = false;   // libx264 threads share each picture (slices), none of their own
  int lookahead = -1;            // libx264 frames of rate-control lookahead; -1 keeps the preset's
  bool full_pel_search = false;  // libx264 moves by whole pixels only: no half-pel planes
  // Pictures queued between two picture stages: three keep both busy (four
  // gained no speed). 0: the stages run on the reading thread, one picture at a time.
  int frames_in_flight = 3;
};

// The plan for one conversion that may use this many processors. On small
// machines every stage may use them all; on larger ones the encoder gets about
// two thirds, the decoder two fifths but at least 6, and pictures are scaled
// in slices.
ThreadPlan thread_plan(int cores);

// The plan for a conversion given cores processors; 0: the machine's (those
// this process may run on).
ThreadPlan conversion_thread_plan(int cores);

// The processors this process may run on.
int machine_cores();

// The threads a conversion on plan runs at most, its program's own included:
// each counts against the user's process limit.
int conversion_threads(const ThreadPlan& plan);

// The processors a conversion about to start in a side-by-side batch plans
// for: an even share of those free among the files that start now (as many
// as there are free places, slots, and files left, this one included). Once
// a file of the batch has ended, the batch's last files get at least their
// share of the whole machine, so that they take over the processors the
// finished ones leave.
int batch_share(int machine, int free, int slots, int files_left, bool some_ended);

// From this many processors one encoder's frame threads leave some idle (8-10
// of 15 kept busy): a long file may gain from chunks side by side.
inline constexpr int kChunkedFrom = 6;

// A long file cut into chunks encoded side by side: how many chunks are
// encoded at once and the threads each gets. workers 0: the file is not cut
// (one encoder keeps this many processors busy by itself).
struct ChunkThreads {
  int workers = 0;
  ThreadPlan chunk;
};

// A chunk's plan with these threads: one picture handed on between its
// stages and a rate-control lookahead of 3 pictures, which hold some 23 MiB
// less a chunk at 720p than three pictures and the preset's 10, for the same
// output quality.
ThreadPlan chunk_thread_plan(int decoder_threads, int encoder_threads);

// What the chunks side by side may hold of the 300 MiB a conversion keeps
// within: the program with its libraries, the file's opening and the sound
// path take some 55 MiB (measured at 1080p and 720p).
inline constexpr int64_t kChunkMemoryBytes = 240LL * 1024 * 1024;

// The chunk plan for a conversion given cores processors (0: the machine's)
// of a file cut into chunks whose pictures are source_pixels large and
// encoded at target_pixels: as many chunks side by side as share the cores
// and fit in memory_bytes, and workers 0 when they would keep no more
// processors busy than one encoder does.
ChunkThreads chunk_threads(int cores, int64_t source_pixels, int64_t target_pixels, int chunks,
                           int64_t memory_bytes = kChunkMemoryBytes);

// The threads and the memory of a file's chunks side by side, besides those
// of the file's own conversion.
int chunks_threads(const ChunkThreads& plan);
int64_t chunks_bytes(const ChunkThreads& plan, int64_t source_pixels, int64_t target_pixels);

}  // namespace corvane
