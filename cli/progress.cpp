/*
 * Turns the state of a running batch into text on standard error, either as plain or redrawn lines
 * or as JSON objects. Entries reach it in two ways: update and finish read a JobRecord filled by a
 * worker thread, while report_entry, draw_batch_line and finish_batch take figures the caller
 * already holds. Both ways meet in report_entry, which keeps the counters and moves an entry's
 * duration from remaining to finished, the two sums behind percentages, speed and time left.
 * Lasting lines of the display are preceded by clear_line, which relies on line_shown_ to know
 * what is on the screen.
 */
#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/json_object.h"
#include "engine/input/duration_text.h"
#include "engine/output/output_names.h"
#include "platform/shown_name.h"

namespace corvane::cli {
namespace {

using platform::shown_name;

// Asked anew at every redraw, so a resized window is followed. A failed call or a reported width
// of zero falls back to 80.
int terminal_columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string one_decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The text is passed as data, not as a format, so a percent sign in a file name is harmless. The
// flush matters for the updating line, which ends without a newline.
void write_err(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Characters, not bytes, of UTF-8 text: what a line takes on the screen.
size_t shown_length(const std::string& text) {
  size_t length = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, where C3
  // counts and A9 does not, giving 1.
  for (unsigned char c : text) length += (c & 0xC0) != 0x80;
  return length;
}

// Any status besides done and failed reads as cancelled, matching the default branch in
// report_entry, so the JSON word and the counters agree.
const char* status_word(int8_t status) {
  switch (status) {
    case kFileDone: return "done";
    case kFileFailed: return "failed";
    default: return "cancelled";
  }
}

}  // namespace

// JSON is decided first and so holds on a terminal too. An unset or empty TERM is treated like
// "dumb": no escape codes are sent to a terminal that has not named itself.
ProgressStyle progress_style(bool json) {
  if (json) return ProgressStyle::Json;
  if (isatty(STDERR_FILENO) != 1) return ProgressStyle::Lines;
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0 ? ProgressStyle::Terminal : ProgressStyle::DumbTerminal;
}

void report_refusal(ProgressStyle style, const std::string& input, const std::string& reason) {
  if (style == ProgressStyle::Json)
    write_err(JsonObject().add("event", "refused").add_path("input", input).add("reason", reason).text() + "\n");
  else
    write_err("corvane-cli: " + shown_name(input) + ": refused: " + reason + "\n");
}

void report_skipped(ProgressStyle style, const std::string& input, const std::string& output) {
  if (style == ProgressStyle::Json)
    write_err(JsonObject()
                  .add("event", "skipped")
                  .add_path("input", input)
                  .add_path("output", output)
                  .add("reason", "already converted")
                  .text() +
              "\n");
  else
    write_err("corvane-cli: " + shown_name(input) + ": skipped: already converted in " + shown_name(output) + "\n");
}

// Does not clear the updating line itself; while one may be on screen the caller must do so first,
// as report_notes does.
void report_note(ProgressStyle style, const std::string& input, const std::string& note) {
  if (style == ProgressStyle::Json)
    write_err(JsonObject().add("event", "note").add_path("input", input).add("note", note).text() + "\n");
  else
    write_err("corvane-cli: " + shown_name(input) + ": " + note + "\n");
}

// The batch is kept by reference and must outlive the display. Speed is measured from this moment,
// and all durations start out as remaining.
ProgressDisplay::ProgressDisplay(const std::vector<BatchEntry>& batch, ProgressStyle style)
    : batch_(batch), style_(style), batch_start_(Clock::now()) {
  for (const BatchEntry& entry : batch_) remaining_media_seconds_ += entry.duration_seconds;
}

void ProgressDisplay::update(const JobRecord& job) {
  // Acquired: the entries below it have their figures written.
  const int current = job.current_file.load(std::memory_order_acquire);
  if (current < 0) return;  // queued: the worker has not begun
  report_ended_entries(current, job);
  // An index equal to the batch size has no entry to draw, so the check keeps the lookup in range.
  // The percentage can be read relaxed because no other data is read on the strength of it.
  if (style_ != ProgressStyle::Lines && current < static_cast<int>(batch_.size()))
    draw_line(current, job.percent.load(std::memory_order_relaxed));
}

void report_message(ProgressStyle style, const std::string& text) {
  if (style == ProgressStyle::Json)
    write_err(JsonObject().add("event", "message").add("text", text).text() + "\n");
  else
    write_err(text + "\n");
}

void ProgressDisplay::message(const std::string& text) {
  clear_line();
  report_message(style_, text);
}

int ProgressDisplay::finish(const JobRecord& job) {
  const int count = static_cast<int>(batch_.size());
  int current = job.current_file.load(std::memory_order_acquire);
  // A batch that stopped early leaves current_file on its last entry: that
  // one has ended too when it failed or when its output was begun.
  if (current >= 0 && current < count &&
      (job.file_status[current].load(std::memory_order_acquire) == kFileFailed ||
       path_exists(job.output_paths[current])))
    ++current;
  report_ended_entries(current, job);
  // next_to_report_ now equals the number of entries reported. If the third of 5 entries failed,
  // current goes from 2 to 3, entries 0 to 2 are reported and 2 count as not started. If
  // current_file is still negative, all 5 do.
  report_end(count - next_to_report_);
  return converted_;
}

// The caller supplies the ended count because report_entry does not advance next_to_report_; only
// the polling path does.
int ProgressDisplay::finish_batch(int ended) {
  report_end(static_cast<int>(batch_.size()) - ended);
  return converted_;
}

// Each way a file can end up, counted apart: "2 converted, 1 failed, 1 cancelled, 3 not started".
void ProgressDisplay::report_end(int not_started) {
  clear_line();
  const int count = static_cast<int>(batch_.size());
  if (style_ == ProgressStyle::Json) {
    JsonObject end;
    end.add("event", "end")
        .add("files", count)
        .add("converted", converted_)
        .add("failed", failed_)
        .add("cancelled", cancelled_)
        .add("not_started", not_started)
        .add("refused", refused_);
    // A zero is still written here, so a reader can tell "none skipped" from "not looked for".
    if (skipped_ >= 0) end.add("skipped", skipped_);
    write_err(end.text() + "\n");
    return;
  }
  // When everything was converted and nothing left out, the result lines have said it all and no
  // summary follows.
  if (converted_ == count && refused_ == 0 && skipped_ <= 0) return;
  std::string line = std::to_string(converted_) + " converted";
  const std::pair<int, const char*> parts[] = {
      {failed_, "failed"}, {cancelled_, "cancelled"}, {not_started, "not started"}, {refused_, "refused"}};
  for (const auto& [number, word] : parts) {
    if (number > 0) line += ", " + std::to_string(number) + " " + word;
  }
  if (skipped_ > 0) line += ", " + std::to_string(skipped_) + " skipped (already converted)";
  write_err(line + "\n");
}

// Entries below the worker's current one have ended: one result line each.
// The worker writes an entry's output name, times and reason before it
// releases the entry's status and then the next current_file: the status is
// acquired on its own, before any of them is read.
void ProgressDisplay::report_ended_entries(int current_file, const JobRecord& job) {
  const int count = static_cast<int>(batch_.size());
  // Several entries can end between two polls: with next_to_report_ at 1 and current_file at 3,
  // entries 1 and 2 are reported now, and the next poll starts at 3.
  while (next_to_report_ < current_file && next_to_report_ < count) {
    const int i = next_to_report_;
    const int8_t status = job.file_status[i].load(std::memory_order_acquire);
    report_notes(i, job.entry_notes[i]);
    report_entry(i, status, job.entry_seconds[i], job.output_paths[i], job.failure_reasons[i], job.media_seconds[i]);
    ++next_to_report_;
  }
}

void ProgressDisplay::report_notes(int i, const std::vector<std::string>& notes) {
  if (notes.empty()) return;
  clear_line();
  for (const std::string& note : notes) report_note(style_, batch_[i].input_path, note);
}

// Call once per entry: a second call would count it again and move its duration twice.
void ProgressDisplay::report_entry(int i, int8_t status, double took, const std::string& output,
                                   const std::string& reason, double media_seconds) {
  const int count = static_cast<int>(batch_.size());
  const BatchEntry& entry = batch_[i];
  std::string outcome;
  switch (status) {
    case kFileDone:
      ++converted_;
      // The factor added below is media time over time taken: 90 seconds converted in 45 give
      // "(2.0x)". It is left out when either is zero, which also avoids the division.
      outcome = "done in " + format_short_clock(took);
      // What was converted, not what the header claims.
      if (took > 0 && media_seconds > 0) outcome += " (" + one_decimal(media_seconds / took) + "x)";
      break;
    case kFileFailed:
      ++failed_;
      outcome = "FAILED";
      if (!reason.empty()) outcome += " (" + reason + ")";
      break;
    default:
      ++cancelled_;
      outcome = path_exists(output) ? "cancelled (the output is cut short)" : "cancelled (nothing written)";
      break;
  }
  clear_line();
  if (style_ == ProgressStyle::Json) {
    JsonObject line;
    line.add("event", "file")
        .add("file", i + 1)
        .add("files", count)
        .add_path("input", entry.input_path)
        .add_path("output", output)
        .add("status", status_word(status))
        .add("seconds", took, 3);
    if (!reason.empty()) line.add("reason", reason);
    write_err(line.text() + "\n");
  } else {
    write_err("file " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + shown_name(entry.input_path) +
              " -> " + shown_name(output) + ": " + outcome + "\n");
  }
  // Uses the same duration the constructor added, not media_seconds, so finished plus remaining
  // keeps its total. Failed and cancelled entries move too, letting the batch percentage go on
  // past them.
  finished_media_seconds_ += entry.duration_seconds;
  remaining_media_seconds_ -= entry.duration_seconds;
}

void ProgressDisplay::draw_line(int current_file, int percent) {
  if (percent < 0) percent = 0;
  const BatchEntry& entry = batch_[current_file];
  if (style_ == ProgressStyle::Json) {
    // Polls come far more often than the percentage changes, so an unchanged value writes no
    // object.
    if (percent == last_percent_) return;
    last_percent_ = percent;
    write_err(JsonObject()
                  .add("event", "progress")
                  .add("file", current_file + 1)
                  .add("files", static_cast<int>(batch_.size()))
                  .add_path("input", entry.input_path)
                  .add("percent", percent)
                  .text() +
              "\n");
    return;
  }
  // A 200-second entry at 25 percent counts as 50 media seconds done.
  const double entry_done = entry.duration_seconds * percent / 100.0;
  const std::string head =
      "file " + std::to_string(current_file + 1) + " of " + std::to_string(batch_.size()) + "  ";
  draw_text(head, shown_name(file_name_of(entry.input_path)), "  " + std::to_string(percent) + "%" + speed_text(entry_done));
}

void ProgressDisplay::draw_batch_line(int ended, int running, double running_media_done) {
  // Progress is weighted by duration, not by number of files: 60 seconds finished, 30 done in
  // running files and 60 remaining give 90 of 120, or 75 percent. Without any known duration it
  // stays at 0.
  const double total = finished_media_seconds_ + remaining_media_seconds_;
  const int percent =
      total > 0 ? static_cast<int>((finished_media_seconds_ + running_media_done) * 100 / total) : 0;
  if (style_ == ProgressStyle::Json) {
    if (percent == last_percent_) return;
    last_percent_ = percent;
    write_err(JsonObject()
                  .add("event", "progress")
                  .add("ended", ended)
                  .add("running", running)
                  .add("files", static_cast<int>(batch_.size()))
                  .add("percent", percent)
                  .text() +
              "\n");
    return;
  }
  const std::string head = "files " + std::to_string(ended) + " of " + std::to_string(batch_.size()) +
                           " done, " + std::to_string(running) + " at once  ";
  draw_text(head, "", std::to_string(percent) + "%" + speed_text(running_media_done));
}

// "  2.1x  0:12 left", from the media seconds done besides the finished files; empty at first.
std::string ProgressDisplay::speed_text(double media_done) const {
  const double elapsed = std::chrono::duration<double>(Clock::now() - batch_start_).count();
  // The first half second is too short for a steady figure. Later, 100 finished seconds plus 20 of
  // the current file after 60 seconds give 2.0x; with 200 remaining, (200 - 20) / 2 leaves 90
  // seconds.
  const double speed = elapsed > 0.5 ? (finished_media_seconds_ + media_done) / elapsed : 0;
  if (!(speed > 0)) return {};
  return "  " + one_decimal(speed) + "x  " + format_short_clock((remaining_media_seconds_ - media_done) / speed) + " left";
}

// The updating line: head, name (cut to fit the terminal), tail.
void ProgressDisplay::draw_text(const std::string& head, std::string name, const std::string& tail) {
  // draw_batch_line does not check for this style, so it is stopped here.
  if (style_ == ProgressStyle::Lines) return;
  // Keep the line shorter than the terminal so that "\r" can redraw it.
  const int room = terminal_columns() - 1 - static_cast<int>(head.size() + tail.size());
  // Lengths are in bytes, and room may be negative on a narrow terminal. With room 20, a 30-byte
  // ASCII name keeps 17 bytes plus "..."; with room 3 or less the name is dropped.
  if (room < static_cast<int>(name.size())) {
    size_t cut = room > 3 ? room - 3 : 0;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // UTF-8 boundary
    name = cut > 0 ? name.substr(0, cut) + "..." : std::string();
  }
  std::string line = head + name + tail;
  // Measured before control codes and padding are added, so line_shown_ holds only the visible
  // text.
  const size_t length = shown_length(line);
  if (style_ == ProgressStyle::Terminal) {
    // Return to the first column, then erase to the end of the line.
    line = "\r\033[K" + line;
  } else {
    // No escape codes: spaces cover what is left of a longer line before.
    if (length < line_shown_) line += std::string(line_shown_ - length, ' ');
    line = "\r" + line;
  }
  write_err(line);
  line_shown_ = length;
}

void ProgressDisplay::clear_line() {
  // JSON and Lines styles never draw an updating line, so this stays 0 for them and no control
  // characters enter their output.
  if (line_shown_ == 0) return;
  // Either way the cursor ends at the first column, ready for the next line.
  write_err(style_ == ProgressStyle::Terminal ? std::string("\r\033[K")
                                              : "\r" + std::string(line_shown_, ' ') + "\r");
  line_shown_ = 0;
}

}  // namespace corvane::cli
