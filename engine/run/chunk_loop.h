#pragma once
// The packet loop of a file cut into chunks: its picture encoded chunk by
// chunk, several side by side, each chunk's packets written in order as the
// chunks end; its sound and every other track by the file's usual packet
// loop, held back to where the picture has been written so that the output
// stays interleaved and its progress rises with both.
#include "engine/run/chunk_plan.h"
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// In place of run_packet_loop for an entry whose plan is chunked; the same
// results.
int run_chunked_loop(JobRecord& job, EngineGlobals& globals, int entry, const ChunkPlan& plan);

}  // namespace corvane
