#include "cli/batch.h"

#include "engine/output_names.h"
#include "presets/output_presets.h"

namespace corvane::cli {

double probed_duration_seconds(const JobRecord& job) {
  const int64_t ms = job.duration_us / 1000;
  return ms > 0 ? ms / 1000.0 : 0.0;
}

std::string choose_output_path(const std::string& folder, const std::string& input_path,
                               std::set<std::string>& taken) {
  const auto plain = plain_output_path(folder, input_path);
  if (!plain) return {};
  std::string chosen = unique_output_path(*plain, taken);
  taken.insert(chosen);
  return chosen;
}

void fill_job_record(const CliOptions& options, const std::vector<BatchEntry>& batch, JobRecord& job) {
  const int count = static_cast<int>(batch.size());
  job.total_files = count;
  job.file_count = count;
  job.percent = -1;
  for (int i = 0; i < count; ++i) {
    job.input_paths[i] = batch[i].input_path;
    job.output_paths[i] = batch[i].output_path;
    job.duration_seconds[i] = batch[i].duration_seconds;
  }
  job.keep_source_size = options.keep_source_size;
  job.video_width = options.video_width;
  job.video_height = options.video_height;
  job.video_bit_rate = options.video_bit_rate;
  job.frame_rate = options.frame_rate;
  job.audio_bit_rate = options.audio_bit_rate;
  job.audio_sample_rate = options.audio_sample_rate;
  // The same fixed codecs and channel count as the windows' batches.
  job.audio_channels = presets::kAudioChannels;
  job.video_codec_id = presets::kVideoCodecId;
  job.audio_codec_id = presets::kAudioCodecId;
  job.current_file = -1;
  job.cancel_requested = false;
  job.percent = 0;
}

}  // namespace corvane::cli
