/*
 * Adds up the threads and memory one file may take, first converted whole, then with its chunks on
 * top if it could be cut.
 */
#include "cli/batch_estimate.h"

#include "cli/memory_plan.h"
#include "engine/run/chunk_plan.h"
#include "engine/run/thread_plan.h"

namespace corvane::cli {

ChildNeed child_need(const PictureSize& picture, double duration_seconds, const CliOptions& options, int cores,
                     bool whole) {
  ChildNeed need{conversion_threads(conversion_thread_plan(cores)), conversion_memory(picture, options, cores)};
  if (whole) return need;
  // Widened before multiplying, so a large picture cannot overflow int.
  const int64_t source = static_cast<int64_t>(picture.width) * picture.height;
  const int64_t sized = static_cast<int64_t>(options.video_width) * options.video_height;
  // Without a usable requested size the source's pixel count serves as target: 1920 by 1080 gives
  // 2,073,600 for both.
  const int64_t target = options.keep_source_size || sized <= 0 ? source : sized;
  // The file's own conversion stays open beside its chunks.
  const ChunkThreads chunks = possible_chunks(duration_seconds, cores, source, target);
  if (chunks.workers < 2) return need;
  need.threads += chunks_threads(chunks);
  need.memory += chunks_bytes(chunks, source, target);
  return need;
}

}  // namespace corvane::cli
