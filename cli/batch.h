#pragma once
// The command line's batch: the probed durations and the targets the options
// ask for, loaded the way the Start command loads its batch (engine/batch.h).
#include "cli/options.h"
#include "engine/run/batch.h"
#include "engine/run/job_record.h"

namespace corvane::cli {

// Duration of the probed file as the file list shows it, in seconds
// (whole milliseconds; 0 when the container tells none).
double probed_duration_seconds(const JobRecord& job);

// The options' targets, with the same fixed codecs and channel count as the
// windows' batches.
BatchTargets batch_targets(const CliOptions& options);

}  // namespace corvane::cli
