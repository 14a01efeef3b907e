#pragma once
// The packet and frame loop of one entry and its end.
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// The entry's progress from the output positions, 0 to 100.
int progress_percent(double video_position, double audio_position, double duration_seconds);

// Reads, decodes, converts, encodes and writes until the input ends or a
// cancel arrives, then drains decoders, converters and encoders.
int run_packet_loop(JobRecord& job, EngineGlobals& globals, int entry);

}  // namespace corvane
