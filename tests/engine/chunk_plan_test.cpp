// Where a long file is cut and how its chunks share the processors.
#include <gtest/gtest.h>

#include <vector>

#include "engine/run/chunk_plan.h"
#include "engine/run/thread_plan.h"

namespace {

using corvane::KeyFrame;

std::vector<KeyFrame> every(double step, double end) {
  std::vector<KeyFrame> keys;
  for (double t = 0; t < end; t += step) keys.push_back(KeyFrame{t, true});
  return keys;
}

TEST(ChunkCuts, ChunksOfAtLeastTheLengthAtKeyFramesWithALongEnoughLast) {
  struct Case {
    const char* name;
    std::vector<KeyFrame> keys;
    double end;
    std::vector<size_t> cuts;
  };
  std::vector<KeyFrame> unsteady = every(2, 90);
  unsteady[10].steady = false;  // the rate changes at 20 s: the cut waits for 22 s
  const Case cases[] = {
      {"every 2 s, 90 s", every(2, 90), 90, {10, 20, 30}},
      {"a last chunk under 15 s joins the one before", every(2, 70), 70, {10, 20}},
      {"key frames every 7 s", every(7, 90), 90, {3, 6, 9}},
      {"too short for two chunks", every(2, 30), 30, {}},
      {"one key frame", every(100, 90), 90, {}},
      {"rate change at a cut", unsteady, 90, {11, 21, 31}},
      {"no key frames", {}, 90, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(corvane::chunk_cuts(c.keys, c.end, 20), c.cuts);
  }
}

TEST(ChunkCuts, ChunksOfAboutTwentySecondsInWholeRounds) {
  struct Case {
    double end;
    int most;
    double seconds;
  };
  const Case cases[] = {
      {300, 7, 300.0 / 14},  // two rounds of 7, not 7 chunks of 43 s each held until the first is written
      {300, 3, 20},          // five rounds
      {90, 15, 20},          // fewer chunks than side by side: 20 s each
      {60, 3, 20},          {300, 0, 300},  // not cut
  };
  for (const Case& c : cases)
    EXPECT_NEAR(corvane::chunk_length(c.end, c.most), c.seconds, 1e-9) << c.end << " " << c.most;
}

TEST(ChunkThreads, ChunksOnlyWhereTheyKeepMoreProcessorsBusyWithinTheMemory) {
  const int64_t p1080 = 1920 * 1080, p720 = 1280 * 720, p360 = 640 * 360, tiny = 160 * 90;
  struct Case {
    const char* name;
    int cores;
    int64_t source, target;
    int chunks;
    int workers;
    int64_t memory = corvane::kChunkMemoryBytes;
  };
  const Case cases[] = {
      {"few processors: a one-thread chunk on each", 4, tiny, tiny, 10, 4},
      {"a batch file's two processors: two chunks", 2, p720, p360, 2, 2},
      {"1080p on two processors: two chunks fit", 2, p1080, p720, 4, 2},
      {"1080p on four processors: four chunks do not fit", 4, p1080, p720, 4, 0},
      {"fewer chunks than processors leave one idle", 4, tiny, tiny, 3, 0},
      {"one processor", 1, tiny, tiny, 10, 0},
      {"one chunk", 15, tiny, tiny, 1, 0},
      {"1080p to 720p: three chunks fit, too few to gain", 15, p1080, p720, 15, 0},
      {"1080p to 720p in 500 MiB: seven one-thread chunks", 15, p1080, p720, 15, 7, 500LL << 20},
      {"360p: every chunk side by side", 15, p360, p360, 6, 6},
      {"small pictures: as many as processors", 15, tiny, tiny, 30, 15},
      {"small pictures on 8", 8, tiny, tiny, 3, 3},
      {"1080p with memory to spare: one chunk a processor", 15, p1080, p720, 20, 15, 1200LL << 20},
      {"1080p with memory to spare: 3 chunks are too few", 15, p1080, p720, 3, 0, 1200LL << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const corvane::ChunkThreads plan = corvane::chunk_threads(c.cores, c.source, c.target, c.chunks, c.memory);
    EXPECT_EQ(plan.workers, c.workers);
    if (plan.workers == 0) continue;
    // The chunks together use about the processors, no more.
    const int threads = plan.workers * (plan.chunk.encoder_threads + plan.chunk.decoder_threads);
    EXPECT_LE(plan.workers * plan.chunk.encoder_threads, c.cores);
    EXPECT_GE(threads, c.cores * 3 / 4);
    EXPECT_EQ(plan.chunk.sync_lookahead, 0);
  }
}

// What a batch counts on for a file before it is opened: a short file is
// never cut; a long one's chunks add their threads and their memory, one
// thread each on few processors.
TEST(PossibleChunks, LongFilesCountTheirChunksBeforeTheyOpen) {
  const int64_t p720 = 1280 * 720, p360 = 640 * 360;
  EXPECT_EQ(corvane::possible_chunks(30, 2, p720, p360).workers, 0);
  // Two processors of a larger machine are a batch's share: not cut.
  if (corvane::machine_cores() > 2) {
    EXPECT_EQ(corvane::possible_chunks(60, 2, p720, p360).workers, 0);
  }
  const corvane::ChunkThreads two = corvane::chunk_threads(2, p720, p360, 8);
  ASSERT_EQ(two.workers, 2);
  EXPECT_EQ(two.chunk.encoder_threads, 1);
  EXPECT_EQ(two.chunk.decoder_threads, 1);
  // Each chunk reads, makes its pictures and encodes on a thread each, with no frame threads.
  EXPECT_EQ(corvane::chunks_threads(two), 6);
  // Each holds pictures of both sizes: a few MiB at 720p to 360p, more when the source is larger.
  const int64_t bytes = corvane::chunks_bytes(two, p720, p360);
  EXPECT_GT(bytes, 2 * 10LL << 20);
  EXPECT_LT(bytes, 2 * 60LL << 20);
  EXPECT_GT(corvane::chunks_bytes(two, 1920 * 1080, p360), bytes);
  // Chunks of several threads count their frame threads and lookahead.
  corvane::ChunkThreads wide{3, corvane::ThreadPlan{}};
  wide.chunk.decoder_threads = 2;
  wide.chunk.encoder_threads = 3;
  EXPECT_EQ(corvane::chunks_threads(wide), 3 * (3 + 2 + 4));
}

}  // namespace
