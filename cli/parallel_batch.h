#pragma once
// A batch converted as several files at once, each by a child process.
#include <vector>

#include "cli/batch.h"
#include "cli/options.h"
#include "cli/progress.h"

namespace corvane::cli {

// Converts the batch with up to jobs children at once, showing one combined
// progress line and a result line per file. A Ctrl-C is passed on to every
// running child, which ends its file cleanly; no further file is begun.
// refused inputs are counted at the end. Returns the number of files converted.
int run_parallel_batch(const std::vector<BatchEntry>& batch, const CliOptions& options, int jobs,
                       ProgressStyle style, int refused);

}  // namespace corvane::cli
