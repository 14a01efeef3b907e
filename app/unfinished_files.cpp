/*
 * Turns a job record's statuses and paths into text lines in entry order, leaving out entries
 * marked done or failed.
 */
#include "app/unfinished_files.h"

#include "engine/output/output_names.h"
#include "platform/shown_name.h"

namespace corvane {

std::vector<std::string> unfinished_file_lines(const JobRecord& job) {
  std::vector<std::string> lines;
  const int reached = job.current_file.load();
  for (int i = 0; i < job.file_count; ++i) {
    const int8_t status = job.file_status[i].load();
    if (status == kFileDone || status == kFileFailed) continue;
    // The worker had moved past an entry it began, when it stopped.
    const std::string input = platform::shown_name(job.input_paths[i]);
    // With reached at 2, entry 1 counts as begun and entry 2 does not, even if a file already
    // stands at its output path.
    if (i < reached && path_exists(job.output_paths[i]))
      lines.push_back(input + ": stopped, the output is cut short: " + platform::shown_name(job.output_paths[i]));
    else
      lines.push_back(input + ": not converted");
  }
  return lines;
}

}  // namespace corvane
