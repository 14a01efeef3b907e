#pragma once
// A batch filled the way the Start command fills it. Included by the media
// test files.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/job_record.h"

namespace {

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

// Fills the record the way the Start command does; returns the output paths.
inline std::vector<std::string> fill_job(const std::vector<std::string>& inputs, const std::filesystem::path& folder,
                                         const Targets& targets = {}) {
  corvane::JobRecord& job = corvane::job_record();
  std::vector<std::string> outputs;
  job.percent = -1;
  job.file_count = job.total_files = static_cast<int>(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    job.input_paths[i] = inputs[i];
    outputs.push_back((folder / ("out" + std::to_string(i) + ".mp4")).string());
    job.output_paths[i] = outputs.back();
    job.duration_seconds[i] = 2;
    job.file_status[i] = corvane::kFileUntouched;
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
  return outputs;
}

}  // namespace
