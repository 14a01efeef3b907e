#pragma once
// What a file converted side by side in a batch may take before it begins:
// its threads, against the user's process limit, and its memory, against the
// batch's budget, whether it is converted whole or cut into chunks.
#include <cstdint>

#include "cli/options.h"
#include "engine/run/memory_estimate.h"

namespace corvane::cli {

struct ChildNeed {
  int threads = 0;
  int64_t memory = 0;
};

// The most the conversion of a file of duration_seconds whose picture is
// picture may take under options, planned for cores processors; whole: it
// is never cut (a resumable part is converted whole).
ChildNeed child_need(const PictureSize& picture, double duration_seconds, const CliOptions& options, int cores,
                     bool whole);

}  // namespace corvane::cli
