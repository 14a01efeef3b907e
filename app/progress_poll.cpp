#include "app/progress_poll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/batch_notice.h"
#include "engine/input/duration_text.h"
#include "engine/output/output_names.h"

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

void mark_done(const PollState& state, const PollTexts& texts, ProgressView& view, int entry) {
  const int row = state.ticked_rows[entry];
  if (view.row_status(row) != texts.finished) view.set_row_status(row, texts.finished);
  view.untick_row(row);
}

// The rows of the entries below end that have ended show how, once each; the
// sweep stops at an entry that has not ended (one a stop cut short).
void settle_rows(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view, int end) {
  for (; state.settled_entries < end; ++state.settled_entries) {
    const int entry = state.settled_entries;
    const int8_t status = status_of(job, entry);
    if (status == kFileDone) {
      mark_done(state, texts, view, entry);
    } else if (status == kFileFailed) {
      if (view.row_status(state.ticked_rows[entry]) != texts.failed) mark_failed(job, state, texts, view, entry);
    } else {
      return;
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

// The finished-file counter: raised to the current entry once the one before it is done.
void count_previous_entry(const JobRecord& job, PollState& state, const WorkerPosition& at) {
  if (at.entry <= 0 || at.entry > at.total) return;
  if (status_of(job, at.entry - 1) == kFileDone) state.finished_files = at.entry;
}

// Every row shows where its entry stands: the entries below the current one
// have ended (any number of them since the last tick), the current one is
// under way or has just ended.
void follow_rows(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view,
                 const WorkerPosition& at) {
  settle_rows(job, state, texts, view, std::min(at.entry, at.total));
  if (at.entry < 0 || at.entry >= at.total || state.settled_entries != at.entry) return;
  const int row = state.ticked_rows[at.entry];
  switch (status_of(job, at.entry)) {
    case kFileDone:
    case kFileFailed: settle_rows(job, state, texts, view, at.entry + 1); break;
    default:
      if (view.row_status(row) != texts.converting) view.set_row_status(row, texts.converting);
  }
}

// The line under the list: how many entries were done, failed and stopped
// (cut short or never begun), the failed ones named, each with why in the tip.
void show_summary(const JobRecord& job, const PollState& state, const PollTexts& texts, ProgressView& view, int total) {
  int done = 0;
  std::vector<std::string> names;
  std::string tip;
  for (int e = 0; e < total; ++e) {
    const int8_t status = status_of(job, e);
    if (status == kFileDone) ++done;
    if (status != kFileFailed) continue;
    names.push_back(file_name_of(job.input_paths[e]));
    const std::string why = texts.failure_reason ? texts.failure_reason(job.failures[e]) : job.failure_reasons[e];
    tip += (tip.empty() ? "" : "\n") + names.back() + (why.empty() ? "" : ": " + why);
  }
  const int failed = static_cast<int>(names.size());
  const std::string summary =
      batch_summary(texts.summary, texts.summary_failed, done, failed, total - done - failed, names);
  view.show_summary(with_skipped_count(summary, texts.skipped_count, state.skipped_files), tip);
}

// The batch ran to its end: the display closes, every row shows its outcome
// (several entries may end between two ticks), the notice, then the message
// for a failed last file or else the output folder.
void end_batch(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view, int total) {
  end_display(view);
  int converted = 0;
  int failed = 0;
  for (int e = 0; e < total; ++e) {
    converted += status_of(job, e) == kFileDone ? 1 : 0;
    failed += status_of(job, e) == kFileFailed ? 1 : 0;
  }
  settle_rows(job, state, texts, view, total);
  show_summary(job, state, texts, view, total);
  view.batch_ended(converted, failed);
  if (status_of(job, total - 1) == kFileFailed) {
    view.message_box(texts.last_failed);
  } else if (state.open_folder_when_done) {
    view.open_output_folder();
  }
}

}  // namespace

void begin_batch_rows(PollState& state, int count, const PollTexts& texts, ProgressView& view) {
  state.settled_entries = 0;
  for (int e = 0; e < count; ++e) {
    view.set_row_status(state.ticked_rows[e], texts.waiting);
    view.set_row_failure_reason(state.ticked_rows[e], {});
  }
  view.show_summary({}, {});
}

void mark_stopped_batch(const JobRecord& job, PollState& state, const PollTexts& texts, ProgressView& view) {
  const WorkerPosition at = read_position(job);
  // The entry cut short is the first one that has not ended: the current
  // one, or the one before it once the worker has moved on and stopped.
  int cut = -1;
  for (int e = 0; e <= std::min(at.entry, at.total - 1) && cut < 0; ++e) {
    if (status_of(job, e) == kFilePending) cut = e;
  }
  settle_rows(job, state, texts, view, cut >= 0 ? cut : std::min(at.total, std::max(at.entry + 1, 0)));
  show_summary(job, state, texts, view, at.total);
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
  count_previous_entry(job, state, at);
  follow_rows(job, state, texts, view, at);

  if (at.entry == at.total && at.total > 0) {
    end_batch(job, state, texts, view, at.total);
    return true;
  }
  if (cancelled) mark_stopped_batch(job, state, texts, view);
  return cancelled;
}

}  // namespace corvane
