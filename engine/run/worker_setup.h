#pragma once
// The steps that prepare one batch entry before its packet loop. Each returns
// 0 or a negative FFmpeg error.
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// Back to the state before an entry: no streams chosen, nothing allocated.
void reset_entry(JobRecord& job, EngineGlobals& globals);

// Opens the entry's input, reads its stream information and makes the slots.
int open_entry_input(JobRecord& job, EngineGlobals& globals, int entry);

// Chooses the streams to convert and opens their decoders: the file's picture
// and its first audio stream that can be decoded. No other stream is kept.
int open_entry_decoders(EngineGlobals& globals);

// Opens the stream's decoder into its slot. 0, or why it cannot be decoded.
int open_decoder(EngineGlobals& globals, unsigned index);

// The output stream of a decoded video or audio stream, with its encoder
// open, its language, title and marks; the main picture and sound are marked
// as the default.
int create_coded_stream(JobRecord& job, EngineGlobals& globals, unsigned index);

// A chunk's video encoder, into the slot of globals' video stream (whose
// decoder is open): the same settings and rate as like, the file's encoder,
// with the threads of globals' plan.
int open_chunk_encoder(JobRecord& job, EngineGlobals& globals, const AVCodecContext* like);

// Makes the output context; the container follows the output name.
int create_entry_output(JobRecord& job, EngineGlobals& globals, int entry);

// One output stream per chosen input stream, with its encoder open.
int create_output_streams(JobRecord& job, EngineGlobals& globals);

// Opens the output file (unless the container needs none) under a temporary
// name beside the entry's output name.
int open_output_file(JobRecord& job, EngineGlobals& globals, int entry);

// Writes the trailer, closes the file and gives it its final name (the next
// free "(n)" one when the planned name was taken meanwhile; the entry's
// output path then changes to it).
int finish_output_file(JobRecord& job, EngineGlobals& globals, int entry);

// Scaler, the entry's timeline and the decoded frame for the packet loop.
int prepare_entry_conversion(JobRecord& job, EngineGlobals& globals);

}  // namespace corvane
