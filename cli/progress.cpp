#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/output_names.h"

namespace corvane::cli {
namespace {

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

}  // namespace

void write_err(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

std::string outcome_text(int status, double took, double media_seconds) {
  switch (status) {
    case kFileDone: {
      std::string text = "done in " + clock_text(took);
      if (took > 0 && media_seconds > 0) text += " (" + one_decimal(media_seconds / took) + "x)";
      return text;
    }
    case kFileFailed:
      return "FAILED";
    default:
      return "cancelled (the output is cut short)";
  }
}

std::string result_line(int index, int count, const BatchEntry& entry, const std::string& outcome) {
  return "file " + std::to_string(index + 1) + " of " + std::to_string(count) + ": " + entry.input_path +
         " -> " + entry.output_path + ": " + outcome + "\n";
}

std::string speed_text(double media_seconds_done, double media_seconds_left, double elapsed) {
  const double speed = elapsed > 0.5 ? media_seconds_done / elapsed : 0;
  if (!(speed > 0)) return {};
  return "  " + one_decimal(speed) + "x  " + clock_text(media_seconds_left / speed) + " left";
}

std::string fitted_line(const std::string& head, std::string name, const std::string& tail) {
  // Keep the line shorter than the terminal so that "\r" can redraw it.
  const int room = terminal_columns() - 1 - static_cast<int>(head.size() + tail.size());
  if (room < static_cast<int>(name.size())) {
    size_t cut = room > 3 ? room - 3 : 0;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // UTF-8 boundary
    name = cut > 0 ? name.substr(0, cut) + "..." : std::string();
  }
  return "\r\033[K" + head + name + tail;
}

std::string clock_text(double seconds) {
  const long total = seconds > 0 ? static_cast<long>(seconds + 0.5) : 0;
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

ProgressDisplay::ProgressDisplay(const std::vector<BatchEntry>& batch, bool terminal)
    : batch_(batch), terminal_(terminal), batch_start_(Clock::now()), entry_start_(batch_start_) {
  for (const BatchEntry& entry : batch_) remaining_media_seconds_ += entry.duration_seconds;
}

void ProgressDisplay::update(const JobRecord& job) {
  const int current = job.current_file.load(std::memory_order_relaxed);
  if (current < 0) return;  // queued: the worker has not begun
  report_ended_entries(current, job);
  if (terminal_ && current < static_cast<int>(batch_.size()))
    draw_line(current, job.percent.load(std::memory_order_relaxed));
}

void ProgressDisplay::message(const std::string& text) {
  clear_line();
  write_err(text + "\n");
}

int ProgressDisplay::finish(const JobRecord& job) {
  const int count = static_cast<int>(batch_.size());
  int current = job.current_file.load(std::memory_order_relaxed);
  // A batch that stopped early leaves current_file on its last entry: that
  // one has ended too when it failed or when its output was begun.
  if (current >= 0 && current < count &&
      (job.file_status[current].load(std::memory_order_relaxed) == kFileFailed ||
       path_exists(batch_[current].output_path)))
    ++current;
  report_ended_entries(current, job);
  clear_line();
  const int left = count - next_to_report_;
  if (left > 0) write_err(std::to_string(left) + " file(s) not converted\n");
  return converted_;
}

// Entries below the worker's current one have ended: one result line each.
void ProgressDisplay::report_ended_entries(int current_file, const JobRecord& job) {
  const int count = static_cast<int>(batch_.size());
  while (next_to_report_ < current_file && next_to_report_ < count) {
    const int i = next_to_report_;
    const BatchEntry& entry = batch_[i];
    const double took = std::chrono::duration<double>(Clock::now() - entry_start_).count();
    const int status = job.file_status[i].load(std::memory_order_relaxed);
    if (status == kFileDone) ++converted_;
    clear_line();
    write_err(result_line(i, count, entry, outcome_text(status, took, entry.duration_seconds)));
    finished_media_seconds_ += entry.duration_seconds;
    remaining_media_seconds_ -= entry.duration_seconds;
    entry_start_ = Clock::now();
    ++next_to_report_;
  }
}

void ProgressDisplay::draw_line(int current_file, int percent) {
  if (percent < 0) percent = 0;
  const BatchEntry& entry = batch_[current_file];
  const double entry_done = entry.duration_seconds * percent / 100.0;
  const double elapsed = std::chrono::duration<double>(Clock::now() - batch_start_).count();
  const std::string tail = "  " + std::to_string(percent) + "%" +
                           speed_text(finished_media_seconds_ + entry_done, remaining_media_seconds_ - entry_done,
                                      elapsed);
  const std::string head =
      "file " + std::to_string(current_file + 1) + " of " + std::to_string(batch_.size()) + "  ";
  write_err(fitted_line(head, file_name_of(entry.input_path), tail));
  line_shown_ = true;
}

void ProgressDisplay::clear_line() {
  if (!line_shown_) return;
  write_err("\r\033[K");
  line_shown_ = false;
}

}  // namespace corvane::cli
