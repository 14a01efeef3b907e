#pragma once
// Loading a batch into the Job record: the entries with their output names,
// the batch-wide targets, and the progress fields set for a worker to start.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/run/job_record.h"

namespace corvane {

struct BatchEntry {
  std::string input_path;
  std::string output_path;
  double duration_seconds = 0;
};

// What every entry of the batch is converted to; 0 keeps the source's value
// where the field allows it.
struct BatchTargets {
  int32_t video_codec_id = 0;  // AVCodecID
  int32_t audio_codec_id = 0;  // AVCodecID
  int32_t video_width = 0;
  int32_t video_height = 0;
  bool keep_source_size = false;
  int32_t video_bit_rate = 0;  // bits per second
  double frame_rate = 0;
  int32_t audio_sample_rate = 0;
  int32_t audio_bit_rate = 0;  // bits per second
  int32_t audio_channels = 0;
  bool all_tracks = false;
  bool keep_file_date = true;
};

// Output path for input_path in folder, unique against existing files and
// the batch's outputs in taken (the chosen one is added to it); empty when
// the file name has no extension.
std::string choose_output_path(const std::string& folder, const std::string& input_path,
                               std::set<std::string>& taken);

// For an input added with the folder tree_root while the tree is kept: the
// subfolder of the output folder its output goes in, its place under
// tree_root ("2019/June"); empty for the output folder itself (no tree_root,
// or the input lies in it). With mend_names each level is made safe for a
// restricted file system.
std::string entry_subfolder(const std::string& tree_root, const std::string& input_path, bool mend_names);

// folder, or folder + separator + sub when sub is not empty.
std::string subfolder_path(const std::string& folder, const std::string& sub);

// Writes the entries (at most kMaxJobFiles) and the targets into job and arms
// it: no file current, no stop requested, 0 percent. Afterwards the record is
// ready for start_worker.
void load_batch(JobRecord& job, const std::vector<BatchEntry>& entries, const BatchTargets& targets);

}  // namespace corvane
