#pragma once
// The packet and frame loop of one entry and its end.
#include <functional>

#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// The entry's progress from the output positions, 0 to 100.
int progress_percent(double video_position, double audio_position, double duration_seconds);

// Asked before each packet is read, in place of the stop: false ends the
// reading as a stop or the input's end does.
using ReadGate = std::function<bool()>;

// Reads, decodes, converts, encodes and writes until the input ends or a
// cancel arrives, then drains decoders, converters and encoders.
int run_packet_loop(JobRecord& job, EngineGlobals& globals, int entry, const ReadGate& gate = nullptr);

}  // namespace corvane
