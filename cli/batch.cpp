/*
 * Converts probed and command-line values into the form the batch uses.
 */
#include "cli/batch.h"

#include "presets/output_presets.h"

namespace corvane::cli {

double probed_duration_seconds(const JobRecord& job) {
  // Integer division drops the rest: 1,234,567 gives 1234 ms, so 1.234 s, and anything below 1000
  // gives 0.
  const int64_t ms = job.duration_us / 1000;
  return ms > 0 ? static_cast<double>(ms) / 1000.0 : 0.0;
}

BatchTargets batch_targets(const CliOptions& options) {
  // Starts from the preset, so fields not assigned below keep its values.
  BatchTargets targets = presets::mp4_targets();
  targets.keep_source_size = options.keep_source_size;
  targets.video_width = options.video_width;
  targets.video_height = options.video_height;
  targets.video_bit_rate = options.video_bit_rate;
  targets.frame_rate = options.frame_rate;
  targets.audio_bit_rate = options.audio_bit_rate;
  targets.audio_sample_rate = options.audio_sample_rate;
  targets.all_tracks = options.all_tracks;
  targets.keep_file_date = options.keep_file_date;
  return targets;
}

}  // namespace corvane::cli
