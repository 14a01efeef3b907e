#pragma once
// A batch converted as several files at once, each by a child process.
#include <vector>

#include "cli/batch.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "engine/run/memory_estimate.h"

namespace corvane::cli {

// Converts the batch with up to jobs children at once, showing one combined
// progress line and a result line per file. A Ctrl-C is passed on to every
// running child, which ends its file cleanly; no further file is begun. A
// Ctrl-Z stops the children with this program, and they go on with it.
// Files begin side by side only as far as their memory (from pictures, one
// per entry) fits in what the system has; a file that does not fit beside
// others waits for them, one ended by the out-of-memory killer is tried once
// more alone, and one refused a process waits for a running one to end.
// refused inputs (and skipped ones, when not negative) are counted at the end.
// Returns the number of files converted.
int run_parallel_batch(const std::vector<BatchEntry>& batch, const std::vector<PictureSize>& pictures,
                       const CliOptions& options, int jobs, ProgressStyle style, int refused, int skipped);

}  // namespace corvane::cli
