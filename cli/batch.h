#pragma once
// Turns the accepted inputs and the options into a filled Job record, the
// way the Start command does.
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/job_record.h"

namespace corvane::cli {

struct BatchEntry {
  std::string input_path;
  std::string output_path;
  double duration_seconds = 0;
};

// Duration of the probed file as the file list shows it, in seconds
// (whole milliseconds; 0 when the container tells none).
double probed_duration_seconds(const JobRecord& job);

// Output path for input_path in folder, unique against existing files and
// the batch's outputs in taken (the chosen one is added to it); empty when
// the file name has no extension.
std::string choose_output_path(const std::string& folder, const std::string& input_path,
                               std::set<std::string>& taken);

// Fills the record for the batch; afterwards it is ready for start_worker.
void fill_job_record(const CliOptions& options, const std::vector<BatchEntry>& batch, JobRecord& job);

}  // namespace corvane::cli
