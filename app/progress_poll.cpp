#include "app/progress_poll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace corvane {
namespace {

// Media seconds converted per wall-clock second for the current entry, once
// it has been measured over at least a second of progress.
std::optional<double> current_speed(const JobRecord& job, PollState& state, int entry, int percent,
                                    double now) {
  if (state.timed_entry != entry) {
    state.timed_entry = entry;
    state.timed_from_percent = percent;
    state.timed_from_seconds = now;
    return std::nullopt;
  }
  const double wall = now - state.timed_from_seconds;
  const double media = (percent - state.timed_from_percent) / 100.0 * job.duration_seconds[entry];
  if (wall < 1.0 || media <= 0) return std::nullopt;
  return media / wall;
}

// Done entries read done and lose their tick, failed ones read failed; only
// entries below end are looked at.
void mark_finished_rows(const JobRecord& job, const PollState& state, const PollTexts& texts, ProgressView& view,
                        int end) {
  for (int e = 0; e < end; ++e) {
    const int row = state.ticked_rows[e];
    const int8_t status = job.file_status[e].load(std::memory_order_acquire);
    if (status == kFileDone) {
      if (view.row_status(row) != texts.finished) view.set_row_status(row, texts.finished);
      view.untick_row(row);
    } else if (status == kFileFailed && view.row_status(row) != texts.finished) {
      view.set_row_status(row, texts.failed);
      view.set_row_failure_reason(row, job.failure_reasons[e]);
    }
  }
}

std::string speed_text(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", speed);
  return text;
}

}  // namespace

std::string format_time_left(double seconds) {
  const long long total = seconds <= 0 ? 0 : static_cast<long long>(std::ceil(seconds));
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

bool poll_progress(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view,
                   double now_seconds) {
  const int c = job.current_file.load(std::memory_order_relaxed);
  const int total = job.total_files;
  const int p = job.percent.load(std::memory_order_relaxed);
  // The worker writes an entry's failure reason before its status.
  auto status_of = [&](int entry) { return job.file_status[entry].load(std::memory_order_acquire); };
  auto row_of = [&](int entry) { return state.ticked_rows[entry]; };
  auto mark_failed = [&](int entry) {
    view.set_row_status(row_of(entry), texts.failed);
    view.set_row_failure_reason(row_of(entry), job.failure_reasons[entry]);
  };

  std::string batch_left;
  if (p >= 0 && c >= 0 && c < total) {
    std::string tail = "   " + std::to_string(p) + "% " + texts.file_done;
    if (const std::optional<double> speed = current_speed(job, state, c, p, now_seconds)) {
      const double file_left = (100 - p) / 100.0 * job.duration_seconds[c];
      double later = 0;
      for (int e = c + 1; e < total; ++e) later += job.duration_seconds[e];
      tail += "   " + texts.speed + " " + speed_text(*speed) + "  " + texts.time_left + " " +
              format_time_left(file_left / *speed);
      batch_left = "  " + texts.time_left + " " + format_time_left((file_left + later) / *speed);
    }
    view.set_file_line(view.row_path(row_of(c)), tail);
  }

  view.set_count_line(std::to_string(state.finished_files) + " " + texts.count_between + " " +
                      std::to_string(total) + " " + texts.count_after + batch_left);
  if (total > 0) view.set_batch_bar(state.finished_files * 100 / total);
  if (p >= 0 && p <= 100) view.set_file_bar(p);

  const bool cancelled = job.cancel_requested.load(std::memory_order_relaxed);
  if (cancelled) {
    view.stop_timer();
    view.close_dialog();
  }

  if (c > 0 && c <= total) {
    const int row = row_of(c - 1);
    const int8_t status = status_of(c - 1);
    if (status == kFileFailed) {
      mark_failed(c - 1);
    } else if (status == kFileDone) {
      state.finished_files = c;
      view.set_row_status(row, texts.finished);
      view.untick_row(row);
    }
  }

  if (c == total && total > 0) {
    view.stop_timer();
    view.close_dialog();
    int converted = 0;
    int failed = 0;
    for (int e = 0; e < total; ++e) {
      converted += status_of(e) == kFileDone ? 1 : 0;
      failed += status_of(e) == kFileFailed ? 1 : 0;
    }
    // Several entries may end between two ticks: every row shows its outcome.
    mark_finished_rows(job, state, texts, view, total);
    view.batch_ended(converted, failed);
    if (status_of(total - 1) == kFileFailed) {
      view.message_box(texts.last_failed);
      return true;
    }
    if (state.open_folder_when_done) view.open_output_folder();
    return true;
  }
  if (cancelled) mark_finished_rows(job, state, texts, view, std::min(total, std::max(c, 0)));

  if (c >= 0 && c < total && status_of(c) == kFileFailed && view.row_status(row_of(c)) != texts.failed) {
    mark_failed(c);
  }
  return job.cancel_requested.load(std::memory_order_relaxed);
}

}  // namespace corvane
