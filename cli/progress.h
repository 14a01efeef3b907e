#pragma once
// Progress of a running batch on standard error: on a terminal one updating
// line, and one result line per finished file in every case; or, for --json,
// one JSON object per line.
#include <chrono>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "engine/run/job_record.h"

namespace corvane::cli {

enum class ProgressStyle {
  Lines,         // result lines only (standard error is not a terminal)
  Terminal,      // an updating line redrawn with escape codes
  DumbTerminal,  // an updating line redrawn with carriage returns and spaces (TERM=dumb)
  Json,          // one JSON object per line
};

// The style for standard error as it is: a terminal or not, and TERM.
ProgressStyle progress_style(bool json);

// An input left out of the batch, and why (before the batch runs).
void report_refusal(ProgressStyle style, const std::string& input, const std::string& reason);

// An input left out because output already holds it (--skip-done).
void report_skipped(ProgressStyle style, const std::string& input, const std::string& output);

// Something about an input the user should know before it is converted.
void report_note(ProgressStyle style, const std::string& input, const std::string& note);

// A line about the whole run, before the batch runs.
void report_message(ProgressStyle style, const std::string& text);

class ProgressDisplay {
 public:
  ProgressDisplay(const std::vector<BatchEntry>& batch, ProgressStyle style);

  // Reads the record's progress fields; call every poll.
  void update(const JobRecord& job);
  // A line of its own, above the updating line.
  void message(const std::string& text);
  // Inputs left out before the batch ran, for the count at the end.
  void set_refused(int refused) { refused_ = refused; }
  // Inputs left out as already converted (--skip-done), for the count at the
  // end; negative: none were looked for, and the count is not told.
  void set_skipped(int skipped) { skipped_ = skipped; }
  // After the worker has ended: reports what is left. Returns the number of
  // entries that were converted.
  int finish(const JobRecord& job);

  // Entry index ended with status after took seconds, written to output (or
  // failed for reason), media_seconds of it converted. For files converted
  // side by side, in any order.
  void report_entry(int index, int8_t status, double took, const std::string& output, const std::string& reason,
                    double media_seconds);
  // What entry index's output left out or cut, a line each (before its result).
  void report_notes(int index, const std::vector<std::string>& notes);
  // The line for the whole batch: ended files, running ones and the media
  // seconds those have done.
  void draw_batch_line(int ended, int running, double running_media_done);
  // After the last file: reports what is left. Returns the number converted.
  int finish_batch(int ended);

 private:
  using Clock = std::chrono::steady_clock;
  void report_ended_entries(int current_file, const JobRecord& job);
  void draw_line(int current_file, int percent);
  void draw_text(const std::string& head, std::string name, const std::string& tail);
  std::string speed_text(double media_done) const;
  void report_end(int not_started);
  void clear_line();

  const std::vector<BatchEntry>& batch_;
  const ProgressStyle style_;
  size_t line_shown_ = 0;  // length of the updating line on screen
  int last_percent_ = -1;  // in the last JSON progress object
  int next_to_report_ = 0;
  int converted_ = 0;
  int failed_ = 0;
  int cancelled_ = 0;
  int refused_ = 0;
  int skipped_ = -1;
  double finished_media_seconds_ = 0;
  double remaining_media_seconds_ = 0;
  Clock::time_point batch_start_;
};

}  // namespace corvane::cli
