#pragma once
// Progress of a running batch on standard error: on a terminal one updating
// line, and one result line per finished file in every case.
#include <chrono>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "engine/job_record.h"

namespace corvane::cli {

class ProgressDisplay {
 public:
  ProgressDisplay(const std::vector<BatchEntry>& batch, bool terminal);

  // Reads the record's progress fields; call every poll.
  void update(const JobRecord& job);
  // A line of its own, above the updating line.
  void message(const std::string& text);
  // After the worker has ended: reports what is left. Returns the number of
  // entries that were converted.
  int finish(const JobRecord& job);

 private:
  using Clock = std::chrono::steady_clock;
  void report_ended_entries(int current_file, const JobRecord& job);
  void draw_line(int current_file, int percent);
  void clear_line();

  const std::vector<BatchEntry>& batch_;
  const bool terminal_;
  bool line_shown_ = false;
  int next_to_report_ = 0;
  int converted_ = 0;
  double finished_media_seconds_ = 0;
  double remaining_media_seconds_ = 0;
  Clock::time_point batch_start_;
};

// "1:02:03" from an hour on, "2:03" below.
std::string clock_text(double seconds);

}  // namespace corvane::cli
