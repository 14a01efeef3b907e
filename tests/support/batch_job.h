#pragma once
// A batch put into the engine's record the way the Start command puts one.
#include <string>
#include <vector>

#include "engine/job_record.h"

namespace corvane::test {

struct BatchEntry {
  std::string input;
  std::string output;
  double duration_seconds = 2;
};

// H.264 and AAC at these targets.
struct Targets {
  int width = 320;
  int height = 240;
  bool keep_source_size = false;
  int video_bit_rate = 400000;
  double frame_rate = 0;
  int sample_rate = 44100;
  int audio_bit_rate = 64000;
  int channels = 2;
};

// Fills the shared record with the entries and targets and arms it.
inline void load_batch(const std::vector<BatchEntry>& entries, const Targets& targets = {}) {
  JobRecord& job = job_record();
  job.percent = -1;
  job.file_count = job.total_files = static_cast<int>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    job.input_paths[i] = entries[i].input;
    job.output_paths[i] = entries[i].output;
    job.duration_seconds[i] = entries[i].duration_seconds;
    job.file_status[i] = kFileUntouched;
  }
  job.keep_source_size = targets.keep_source_size;
  job.video_codec_id = AV_CODEC_ID_H264;
  job.audio_codec_id = AV_CODEC_ID_AAC;
  job.video_width = targets.width;
  job.video_height = targets.height;
  job.video_bit_rate = targets.video_bit_rate;
  job.frame_rate = targets.frame_rate;
  job.audio_sample_rate = targets.sample_rate;
  job.audio_bit_rate = targets.audio_bit_rate;
  job.audio_channels = targets.channels;
  job.current_file = -1;
  job.cancel_requested = false;
  job.percent = 0;
}

// What became of an entry of the shared record.
inline int status_of(int entry) { return job_record().file_status[entry].load(); }

}  // namespace corvane::test
