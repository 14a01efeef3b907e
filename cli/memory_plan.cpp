/*
 * Estimates the bytes one conversion takes from its picture, target size and thread plan, and
 * turns an estimate above the budget into the refusal text.
 */
#include "cli/memory_plan.h"

#include "engine/run/thread_plan.h"

namespace corvane::cli {

int64_t conversion_memory(const PictureSize& picture, const CliOptions& options, int cores) {
  // Zero target sides stay when the source size is kept.
  PictureWork work{picture, 0, 0};
  if (!options.keep_source_size) {
    work.target_width = options.video_width;
    work.target_height = options.video_height;
  }
  return memory_estimate(work, conversion_thread_plan(cores));
}

std::string memory_refusal(const PictureSize& picture, const CliOptions& options, int64_t budget) {
  const int64_t need = conversion_memory(picture, options, options.cores);
  return budget >= 0 && need > budget ? memory_need_text(need) : std::string();
}

}  // namespace corvane::cli
