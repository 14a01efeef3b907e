#include "engine/run/thread_plan.h"

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

namespace corvane {
namespace {

constexpr int kSmallMachine = 4;      // up to this many: every stage uses every core
constexpr int kSlicedScaling = 8;     // from this many: pictures are scaled in slices
constexpr int kScalerSlices = 4;      // more slices gain nothing on a 720p picture
// Fewer frame threads make the H.264 decoder the slowest stage on 8
// processors (4 threads took about 1.1x as long as 6 or 8); more than 6 gain nothing
// on 15 (10 threads: 1.07x, 15: 1.12x).
constexpr int kMinDecoderThreads = 6;
// Files side by side: one per processor keeps every processor busy through
// each file's start and end, which one file alone leaves idle. Bounded for
// memory (some 75 MiB each).
constexpr int kMaxBatchJobs = 16;

// The program's main thread, the worker, the picture, encoder and sound
// stages, the parent watch of a side-by-side child, and a few of FFmpeg's
// own (the sound decoders', the lookahead's).
constexpr int kConversionOwnThreads = 10;

// One encoder keeps about three fifths of the processors busy (in tenths).
// Chunks pay when together they keep more busy: each its encoder's threads
// and a processor for reading and decoding, with scaling on a thread of its
// own (seven one-thread chunks of a 300-s 1080p file took 0.69 of the time
// of one encoder on 15).
constexpr int kOneEncoderBusyTenths = 6;
constexpr int kChunkReadingBusyTenths = 10;
// At least one chunk side by side for every four processors.
constexpr int kFewestChunksShare = 4;
// Below kChunkedFrom, a file cut into as many one-thread chunks as it has
// processors spends less than one encoder and decoder of as many threads:
// 9.8 against 10.9 processor-seconds for a 60-s 720p file to 360p on 2
// processors (0.97 of the wall time), some 6 % less for 8 such files side
// by side on 15 (but 1.08 of the wall time: see plan_chunks).
constexpr int kFewChunkedFrom = 2;
// What a chunk holds, measured (peak resident memory of 2 and 5 chunks side
// by side, 1080p and 720p to 720p): per source pixel, the decoder's
// references and output, the pictures handed on to scaling, and the tables
// of the chunk's own opening (some 33 MiB at 1080p); per target pixel, the
// encoder's frames for its references and lookahead, its buffers and the
// scaled pictures (some 36 MiB at 720p). Each further decoder thread holds
// about three source pictures more, each further encoder thread some 8 MiB
// at 720p.
constexpr int64_t kChunkBytesPerSourcePixel = 16;
constexpr int64_t kChunkBytesPerTargetPixel = 41;
constexpr int64_t kDecoderThreadBytesPerPixel = 5;
constexpr int64_t kEncoderThreadBytesPerPixel = 9;

constexpr int64_t kDecodeCostTwentieths = 9;
// A chunk's lean settings: a picture between its stages (two held 5 MiB more
// and gained no speed), and a lookahead of 3 pictures (10 held 20 MiB more a
// chunk at 720p, for an SSIM against the source within 0.00001).
constexpr int kChunkPicturesHandedOn = 1;
constexpr int kChunkLookahead = 3;

int64_t chunk_bytes(int64_t source_pixels, int64_t target_pixels, const ThreadPlan& plan) {
  return source_pixels * (kChunkBytesPerSourcePixel + kDecoderThreadBytesPerPixel * (plan.decoder_threads - 1)) +
         target_pixels * (kChunkBytesPerTargetPixel + kEncoderThreadBytesPerPixel * (plan.encoder_threads - 1));
}

// A few processors: one one-thread chunk on each, or none when the chunks
// would leave one of them idle or not fit in the memory.
ChunkThreads few_core_chunks(int cores, int64_t source_pixels, int64_t target_pixels, int chunks,
                             int64_t memory_bytes) {
  ChunkThreads plan;
  plan.chunk = chunk_thread_plan(1, 1);
  if (cores < kFewChunkedFrom || chunks < cores) return plan;
  if (cores * chunk_bytes(source_pixels, target_pixels, plan.chunk) > memory_bytes) return plan;
  plan.workers = cores;
  return plan;
}

// n * num / den, rounded to the nearest.
int share(int n, int num, int den) { return (n * num + den / 2) / den; }

}  // namespace

ThreadPlan thread_plan(int cores) {
  ThreadPlan plan;
  cores = std::max(cores, 1);
  plan.batch_jobs = std::min(kMaxBatchJobs, cores);
  if (cores <= kSmallMachine) {
    plan.encoder_threads = plan.decoder_threads = cores;
    return plan;
  }
  plan.encoder_threads = share(cores, 2, 3);
  // Frames the encoder plans ahead on its own thread: without them its
  // threads wait on each other. Half its threads are as fast as as many
  // (1080p to 720p on 15 processors) and hold 15 MiB less.
  plan.sync_lookahead = plan.encoder_threads / 2;
  plan.decoder_threads = std::max(kMinDecoderThreads, share(cores, 2, 5));
  plan.scaler_threads = cores >= kSlicedScaling ? kScalerSlices : 1;
  return plan;
}

ThreadPlan chunk_thread_plan(int decoder_threads, int encoder_threads) {
  ThreadPlan plan;
  plan.decoder_threads = std::max(decoder_threads, 1);
  plan.encoder_threads = std::max(encoder_threads, 1);
  plan.batch_jobs = 1;
  plan.frames_in_flight = kChunkPicturesHandedOn;
  plan.lookahead = kChunkLookahead;
  return plan;
}

int conversion_threads(const ThreadPlan& plan) {
  return kConversionOwnThreads + plan.decoder_threads + plan.encoder_threads + plan.scaler_threads;
}

int machine_cores() { return std::max(1, av_cpu_count()); }

ThreadPlan conversion_thread_plan(int cores) { return thread_plan(cores > 0 ? cores : machine_cores()); }

ChunkThreads chunk_threads(int cores, int64_t source_pixels, int64_t target_pixels, int chunks, int64_t memory_bytes) {
  ChunkThreads plan;
  cores = cores > 0 ? cores : machine_cores();
  if (chunks < 2) return plan;
  source_pixels = std::max<int64_t>(source_pixels, 1);
  target_pixels = std::max<int64_t>(target_pixels, 1);
  if (cores < kChunkedFrom) return few_core_chunks(cores, source_pixels, target_pixels, chunks, memory_bytes);
  int side_by_side = std::min(chunks, cores);
  // The cores shared among the chunks side by side, between decoder and
  // encoder by their work: decoding a source pixel costs about nine twentieths
  // of encoding a target one (1080p decoded in as long as 720p is encoded).
  const int share = std::max(cores / side_by_side, 1);
  ThreadPlan& chunk = plan.chunk;
  const int64_t decoding = kDecodeCostTwentieths * source_pixels;
  // The reading thread decodes by itself where the decoder's part is under a processor.
  const int decoder = static_cast<int>(share * decoding / (decoding + 20 * target_pixels));
  chunk = chunk_thread_plan(decoder, share - decoder);
  // Within the memory: fewer threads first, then fewer chunks.
  while (side_by_side >= 2 && side_by_side * chunk_bytes(source_pixels, target_pixels, chunk) > memory_bytes) {
    if (chunk.encoder_threads > 1 || chunk.decoder_threads > 1) {
      int& most = chunk.encoder_threads >= chunk.decoder_threads ? chunk.encoder_threads : chunk.decoder_threads;
      --most;
    } else {
      --side_by_side;
    }
  }
  const int busy_tenths = side_by_side * (chunk.encoder_threads * 10 + kChunkReadingBusyTenths);
  // Few chunks of many threads each gain nothing over one encoder (three of
  // five processors each took 1.15x as long as one file's own plan on 15).
  if (side_by_side < 2 || side_by_side * kFewestChunksShare < cores || busy_tenths <= cores * kOneEncoderBusyTenths) {
    return plan;
  }
  plan.workers = side_by_side;
  return plan;
}

int chunks_threads(const ChunkThreads& plan) {
  // Each chunk's reading, picture and encoding threads, its decoder's frame
  // threads and its encoder's with their lookahead, where it has more than one.
  const ThreadPlan& chunk = plan.chunk;
  const int decoder = chunk.decoder_threads > 1 ? chunk.decoder_threads : 0;
  const int encoder = chunk.encoder_threads > 1 ? chunk.encoder_threads + 1 : 0;
  return plan.workers * (3 + decoder + encoder);
}

int64_t chunks_bytes(const ChunkThreads& plan, int64_t source_pixels, int64_t target_pixels) {
  return plan.workers *
         chunk_bytes(std::max<int64_t>(source_pixels, 1), std::max<int64_t>(target_pixels, 1), plan.chunk);
}

int batch_share(int machine, int free, int slots, int files_left, bool some_ended) {
  machine = std::max(machine, 1);
  files_left = std::max(files_left, 1);
  int cores = std::max(free, 0) / std::clamp(slots, 1, files_left);
  if (some_ended) cores = std::max(cores, machine / files_left);
  return std::clamp(cores, 1, machine);
}

}  // namespace corvane
