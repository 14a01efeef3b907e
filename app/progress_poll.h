#pragma once
// The progress poll's rules, kept apart from the windows: every tick of the
// main window's timer reads the job record and updates the progress lines,
// the bars and the status column, and ends the batch display when the worker
// has passed the last entry.
#include <functional>
#include <string>

#include "app/start_command.h"
#include "engine/run/job_record.h"

namespace corvane {

// What the poll changes; the main window and the progress dialog implement it.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // The file line is path followed by tail; a view too narrow for both may
  // shorten the path so that the tail stays visible.
  virtual void set_file_line(const std::string& path, const std::string& tail) = 0;
  virtual void set_count_line(const std::string& text) = 0;
  virtual void set_file_bar(int value) = 0;
  virtual void set_batch_bar(int value) = 0;
  virtual void stop_timer() = 0;
  // The progress dialog's close request.
  virtual void close_dialog() = 0;
  virtual std::string row_path(int row) = 0;
  virtual std::string row_status(int row) = 0;
  virtual void set_row_status(int row, const std::string& text) = 0;
  // The tooltip of the row's status cell: why its file failed, or how far a
  // stopped one got.
  virtual void set_row_failure_reason(int row, const std::string& reason) = 0;
  virtual void untick_row(int row) = 0;
  virtual void message_box(const std::string& text) = 0;
  virtual void open_output_folder() = 0;
  // The line under the list that says how the batch ended, and its tip
  // (each failed file with why); an empty line hides it.
  virtual void show_summary(const std::string& line, const std::string& tip) = 0;
  // The batch ran to its end; converted and failed files.
  virtual void batch_ended(int converted, int failed) = 0;
};

// Language texts of the poll.
struct PollTexts {
  std::string file_done;      // TISHI wjwc
  std::string count_between;  // TISHI wjwczg
  std::string count_after;    // TISHI wj1
  std::string failed;         // TISHI sb
  std::string finished;       // TISHI wc
  std::string last_failed;    // TISHI hbsb
  std::string speed;          // TISHI sd, before the speed
  std::string time_left;      // TISHI sy, before a time left
  std::string stopped;        // status of the file a stop cut short
  std::string stopped_tip;    // its tooltip: %1 how far it got, %2 its length
  std::string converting;     // status of the file under way
  std::string waiting;        // JIEMIAN zb, status of a file not yet begun
  std::string summary;        // the batch's end: %1 done, %2 failed, %3 stopped
  std::string summary_failed;  // after it: %1 the failed files' names
  // Why an entry failed, in the interface language; without it, the engine's own text.
  std::function<std::string(const EntryFailure&)> failure_reason;
  // After the summary: %1 files left out as already converted.
  std::string skipped_count;
};

// The main window's batch state the poll reads and raises.
struct PollState {
  int finished_files = 0;
  TickedRowTable ticked_rows{};
  bool open_folder_when_done = true;
  // Entries from the first on whose rows show how they ended.
  int settled_entries = 0;
  // Ticked rows the Start left out as already converted (not in the batch).
  int skipped_files = 0;

  // Speed of the current file: where its measuring started.
  int timed_entry = -1;
  int timed_from_percent = 0;
  double timed_from_seconds = 0;
};

// One tick at now_seconds (any steady clock). True when the batch display has ended.
bool poll_progress(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view,
                   double now_seconds);

// A batch of count entries is about to start: their rows read waiting, their
// tips are gone, and the summary of the batch before is hidden.
void begin_batch_rows(PollState& state, int count, const PollTexts& texts, ProgressView& view);

// The batch was stopped: rows of the entries that ended show how, and the
// entry being converted reads stopped, its tip saying how far it got; the
// summary says how many were done, failed and stopped.
void mark_stopped_batch(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view);

// A time left as the poll shows it: HH:MM:SS, the seconds rounded up ("00:01:06" for 65.4 s).
std::string format_time_left(double seconds);

}  // namespace corvane
