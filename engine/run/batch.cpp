/*
 * Prepares a batch: picks each entry's output path and subfolder, then copies entries and targets
 * into the job record. The path helpers work on strings and the caller's set of taken names, and
 * do not touch the record. load_batch comes after them, since it copies output paths that are
 * already chosen.
 */
#include "engine/run/batch.h"

#include "engine/output/output_folders.h"
#include "engine/output/output_names.h"

namespace corvane {

std::string choose_output_path(const std::string& folder, const std::string& input_path,
                               std::set<std::string>& taken) {
  const auto plain = plain_output_path(folder, input_path);
  if (!plain) return {};
  std::string chosen = unique_output_path(*plain, taken);
  // Recorded at once, so that a later input leading to the same plain path gets another name even
  // before this output exists on disk.
  taken.insert(chosen);
  return chosen;
}

std::string entry_subfolder(const std::string& tree_root, const std::string& input_path, bool mend_names) {
  if (tree_root.empty()) return {};
  const std::string sub = tree_subfolder(tree_root, input_path);
  if (!mend_names) return sub;
  std::string mended;
  // Mends one level at a time so the slashes between levels survive. Empty levels are dropped:
  // "2019//June" is mended as "2019" and "June", joined by a single slash.
  for (size_t start = 0; start < sub.size();) {
    size_t end = sub.find('/', start);
    if (end == std::string::npos) end = sub.size();
    if (end > start) mended += (mended.empty() ? "" : "/") + windows_safe_name(sub.substr(start, end - start));
    start = end + 1;
  }
  return mended;
}

std::string subfolder_path(const std::string& folder, const std::string& sub) {
  return sub.empty() ? folder : folder + kPathSeparator + sub;
}

void load_batch(JobRecord& job, const std::vector<BatchEntry>& entries, const BatchTargets& targets) {
  const int count = static_cast<int>(entries.size());
  job.total_files = count;
  job.file_count = count;
  // Slots from count on keep what an earlier batch left there, so readers must stop at
  // total_files.
  for (int i = 0; i < count; ++i) {
    job.input_paths[i] = entries[i].input_path;
    job.output_paths[i] = entries[i].output_path;
    job.duration_seconds[i] = entries[i].duration_seconds;
    job.part_paths[i].clear();  // the program sets these after loading
    job.continue_part[i] = false;
  }
  job.video_codec_id = targets.video_codec_id;
  job.audio_codec_id = targets.audio_codec_id;
  job.video_width = targets.video_width;
  job.video_height = targets.video_height;
  job.keep_source_size = targets.keep_source_size;
  job.video_bit_rate = targets.video_bit_rate;
  job.frame_rate = targets.frame_rate;
  job.audio_sample_rate = targets.audio_sample_rate;
  job.audio_bit_rate = targets.audio_bit_rate;
  job.audio_channels = targets.audio_channels;
  job.all_tracks = targets.all_tracks;
  job.keep_file_date = targets.keep_file_date;
  job.current_file = -1;
  job.cancel_requested = false;
  job.percent = 0;
}

}  // namespace corvane
