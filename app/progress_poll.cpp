#include "app/progress_poll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/input/duration_text.h"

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

// Where the worker stands at one tick.
struct WorkerPosition {
  int entry = -1;   // -1 before the worker starts, total once the batch has run to its end
  int total = 0;
  int percent = 0;  // of the current entry; -1 while it is being prepared
};

// current_file is acquired: the worker writes the figures of the entries
// below it (a stopped one's how far it got too) before it releases it.
WorkerPosition read_position(const JobRecord& job) {
  const int entry = job.current_file.load(std::memory_order_acquire);
  return {entry, job.total_files, job.percent.load(std::memory_order_relaxed)};
}

// The worker writes an entry's failure reason before it releases its status;
// callers acquire the status first, then read the reason.
int8_t status_of(const JobRecord& job, int entry) { return job.file_status[entry].load(std::memory_order_acquire); }

void mark_failed(const JobRecord& job, const PollState& state, const PollTexts& texts, ProgressView& view,
                 int entry) {
  view.set_row_status(state.ticked_rows[entry], texts.failed);
  view.set_row_failure_reason(state.ticked_rows[entry], texts.failure_reason
                                                            ? texts.failure_reason(job.failures[entry])
                                                            : job.failure_reasons[entry]);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Done entries read done and lose their tick, failed ones read failed; only
// entries below end are looked at.
void mark_finished_rows(const JobRecord& job, const PollState& state, const PollTexts& texts, ProgressView& view,
                        int end) {
  for (int e = 0; e < end; ++e) {
    const int row = state.ticked_rows[e];
    const int8_t status = status_of(job, e);
    if (status == kFileDone) {
      if (view.row_status(row) != texts.finished) view.set_row_status(row, texts.finished);
      view.untick_row(row);
    } else if (status == kFileFailed && view.row_status(row) != texts.finished) {
      mark_failed(job, state, texts, view, e);
    }
  }
}

std::string speed_text(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", speed);
  return text;
}

// The current file's line and the count line, each with its time left once
// the speed is known; the bars.
void show_lines_and_bars(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view,
                         const WorkerPosition& at, double now) {
  std::string batch_left;
  if (at.percent >= 0 && at.entry >= 0 && at.entry < at.total) {
    std::string tail = "   " + std::to_string(at.percent) + "% " + texts.file_done;
    if (const std::optional<double> speed = current_speed(job, state, at.entry, at.percent, now)) {
      const double file_left = (100 - at.percent) / 100.0 * job.duration_seconds[at.entry];
      double later = 0;
      for (int e = at.entry + 1; e < at.total; ++e) later += job.duration_seconds[e];
      tail += "   " + texts.speed + " " + speed_text(*speed) + "  " + texts.time_left + " " +
              format_time_left(file_left / *speed);
      batch_left = "  " + texts.time_left + " " + format_time_left((file_left + later) / *speed);
    }
    view.set_file_line(view.row_path(state.ticked_rows[at.entry]), tail);
  }

  view.set_count_line(std::to_string(state.finished_files) + " " + texts.count_between + " " +
                      std::to_string(at.total) + " " + texts.count_after + batch_left);
  if (at.total > 0) view.set_batch_bar(state.finished_files * 100 / at.total);
  if (at.percent >= 0 && at.percent <= 100) view.set_file_bar(at.percent);
}

void end_display(ProgressView& view) {
  view.stop_timer();
  view.close_dialog();
}

// The entry before the current one has ended: its row shows how.
void mark_previous_entry(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view,
                         const WorkerPosition& at) {
  if (at.entry <= 0 || at.entry > at.total) return;
  const int previous = at.entry - 1;
  const int8_t status = status_of(job, previous);
  if (status == kFileFailed) {
    mark_failed(job, state, texts, view, previous);
  } else if (status == kFileDone) {
    state.finished_files = at.entry;
    view.set_row_status(state.ticked_rows[previous], texts.finished);
    view.untick_row(state.ticked_rows[previous]);
  }
}

// The batch ran to its end: the display closes, every row shows its outcome
// (several entries may end between two ticks), the notice, then the message
// for a failed last file or else the output folder.
void end_batch(const JobRecord& job, const PollState& state, const PollTexts& texts, ProgressView& view,
               int total) {
  end_display(view);
  int converted = 0;
  int failed = 0;
  for (int e = 0; e < total; ++e) {
    converted += status_of(job, e) == kFileDone ? 1 : 0;
    failed += status_of(job, e) == kFileFailed ? 1 : 0;
  }
  mark_finished_rows(job, state, texts, view, total);
  view.batch_ended(converted, failed);
  if (status_of(job, total - 1) == kFileFailed) {
    view.message_box(texts.last_failed);
  } else if (state.open_folder_when_done) {
    view.open_output_folder();
  }
}

}  // namespace

void mark_stopped_batch(const JobRecord& job, const PollState& state, const PollTexts& texts, ProgressView& view) {
  const WorkerPosition at = read_position(job);
  // The entry cut short is the first one that has not ended: the current
  // one, or the one before it once the worker has moved on and stopped.
  int cut = -1;
  for (int e = 0; e <= std::min(at.entry, at.total - 1) && cut < 0; ++e) {
    if (status_of(job, e) == kFilePending) cut = e;
  }
  mark_finished_rows(job, state, texts, view, cut >= 0 ? cut : std::min(at.total, std::max(at.entry + 1, 0)));
  if (cut < 0) return;
  const double reached = cut < at.entry ? job.reached_seconds[cut]
                                        : std::max(job.video_position.load(), job.audio_position.load());
  const int row = state.ticked_rows[cut];
  view.set_row_status(row, texts.stopped);
  view.set_row_failure_reason(row, replace_all(replace_all(texts.stopped_tip, "%1", format_hms(reached)), "%2",
                                               format_hms(job.duration_seconds[cut] + 0.5)));
}

std::string format_time_left(double seconds) { return format_hms(std::ceil(seconds)); }

bool poll_progress(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view,
                   double now_seconds) {
  const WorkerPosition at = read_position(job);
  show_lines_and_bars(job, state, texts, view, at, now_seconds);

  const bool cancelled = job.cancel_requested.load(std::memory_order_relaxed);
  if (cancelled) end_display(view);
  mark_previous_entry(job, state, texts, view, at);

  if (at.entry == at.total && at.total > 0) {
    end_batch(job, state, texts, view, at.total);
    return true;
  }
  if (cancelled) mark_stopped_batch(job, state, texts, view);

  const bool current_failed = at.entry >= 0 && at.entry < at.total && status_of(job, at.entry) == kFileFailed;
  if (current_failed && view.row_status(state.ticked_rows[at.entry]) != texts.failed) {
    mark_failed(job, state, texts, view, at.entry);
  }
  return job.cancel_requested.load(std::memory_order_relaxed);
}

}  // namespace corvane
