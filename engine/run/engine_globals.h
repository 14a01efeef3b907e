#pragma once
// The process-wide media contexts and stream slots that the probe and the
// worker share. Only one of them may use these at a time.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/run/job_record.h"
#include "engine/run/thread_plan.h"
#include "engine/timing/timeline.h"

namespace corvane {

// One per input stream of the open file.
struct StreamSlot {
  av::CodecContextPtr decoder;  // null for a stream that is not kept
  av::CodecContextPtr encoder;  // video and audio only
  av::AudioFifoPtr fifo;        // audio only: samples waiting for a whole encoder frame
  int64_t next_audio_pts = 0;   // audio only: samples already sent to the encoder
  int out_index = -1;           // its output stream, when it has one
};

struct EngineGlobals {
  av::InputContextPtr input_context;
  av::OutputContextPtr output_context;
  // Where the current output is written until it is whole; empty once it
  // has its final name.
  std::string output_temp_path;
  std::vector<StreamSlot> stream_slots;
  Timeline timeline;  // of the current entry's output
  int32_t rotation_degrees = 0;
  int32_t video_stream_index = -1;
  int32_t audio_stream_index = -1;
  int32_t video_out_index = -1;
  int32_t audio_out_index = -1;
  // All tracks: the other sound tracks (best first) and the text subtitles.
  std::vector<int> extra_sound_indexes;
  std::vector<int> subtitle_indexes;
  int64_t last_video_dts = 0;
  int32_t batch_video_codec_id = 0;
  int32_t batch_audio_codec_id = 0;
  ThreadPlan threads;  // for the current entry
  std::mutex output_lock;  // the stages write their packets into the output one at a time
};

// The single set; lives for the whole process.
EngineGlobals& engine_globals();

// Allocates one empty slot per stream of the open input.
void allocate_stream_slots(EngineGlobals& globals);

// Frees what an entry or the probe took, in this order: the scaler, the
// decoded frame, the slots' codecs and FIFOs, then the input and the output; an output still under its temporary
// name is removed.
void release_entry(JobRecord& job, EngineGlobals& globals);

}  // namespace corvane
