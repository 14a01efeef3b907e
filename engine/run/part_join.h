#pragma once
// Continuing an entry's part: the input is read again from a little before
// where the part ended, and each sound encoder begins a few frames before
// it, so that what it gives at the join follows the part's sound smoothly.
// What comes before the join is dropped on the way out (output/part_output).
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// Nothing when the current part is not continued. 0 or a negative error.
int seek_to_part_join(JobRecord& job, EngineGlobals& globals);

}  // namespace corvane
