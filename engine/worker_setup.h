#pragma once
// The steps that prepare one batch entry before its packet loop. Each returns
// 0 or a negative FFmpeg error.
#include "engine/engine_globals.h"
#include "engine/job_record.h"

namespace corvane {

// Back to the state before an entry: no streams chosen, nothing allocated.
void reset_entry(JobRecord& job, EngineGlobals& globals);

// Opens the entry's input, reads its stream information and makes the slots.
int open_entry_input(JobRecord& job, EngineGlobals& globals, int entry);

// Chooses the streams to keep and opens their decoders: the last video stream
// and the first audio stream are the ones converted.
int open_entry_decoders(EngineGlobals& globals);

// Makes the output context; the container follows the output name.
int create_entry_output(JobRecord& job, EngineGlobals& globals, int entry);

// One output stream per kept input stream, with its encoder open. A stream for
// which no encoder can be had is left out and reported through left_out.
int create_output_streams(JobRecord& job, EngineGlobals& globals, bool& left_out);

// Opens the output file (unless the container needs none).
int open_output_file(JobRecord& job, EngineGlobals& globals, int entry);

// Resampler, scaler, frames and the picture buffer for the packet loop.
int prepare_entry_conversion(JobRecord& job, EngineGlobals& globals);

}  // namespace corvane
