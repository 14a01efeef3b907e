#include "cli/parallel_batch.h"

#include <poll.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "cli/child_conversion.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "engine/output/output_claim.h"
#include "engine/run/job_record.h"
#include "engine/run/thread_plan.h"

namespace corvane::cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr long kDisplayPeriodNs = 150'000'000;

struct Running {
  size_t entry;
  int cores;  // planned for
  Clock::time_point start;
  std::unique_ptr<ChildConversion> child;
};

class ParallelBatch {
 public:
  ParallelBatch(const std::vector<BatchEntry>& batch, const CliOptions& options, int jobs, ProgressStyle style,
                int refused)
      : batch_(batch), options_(options), jobs_(jobs), display_(batch, style) {
    display_.set_refused(refused);
  }

  int run() {
    // From here on a stop signal comes in only inside the wait.
    const StopSignalsHeld held;
    for (;;) {
      if (interrupted() && !passed_on_) pass_on_interrupt();
      while (!interrupted() && next_ < batch_.size() && running_.size() < static_cast<size_t>(jobs_))
        begin_next(held.open_mask());
      if (running_.empty()) break;
      double running_done = 0;
      for (const Running& r : running_) running_done += batch_[r.entry].duration_seconds * r.child->percent() / 100.0;
      display_.draw_batch_line(ended_, static_cast<int>(running_.size()), running_done);
      wait_for_children(held.open_mask());
    }
    return display_.finish_batch(ended_);
  }

 private:
  void pass_on_interrupt() {
    display_.message("corvane-cli: interrupted; finishing the current files (Ctrl-C again quits at once)");
    for (Running& r : running_) r.child->interrupt();
    passed_on_ = true;
  }

  // Each child plans its threads for its share of the processors that the
  // running ones leave free.
  void begin_next(const sigset_t& child_mask) {
    const size_t entry = next_++;
    int taken = 0;
    for (const Running& r : running_) taken += r.cores;
    const int slots = jobs_ - static_cast<int>(running_.size());
    const int left = static_cast<int>(batch_.size() - entry);
    const int cores = batch_share(machine_, machine_ - taken, slots, left, ended_ > 0);
    auto child = std::make_unique<ChildConversion>(batch_[entry], static_cast<int>(entry) + 1, options_, cores,
                                                   child_mask);
    if (!child->running()) {
      report(entry, kFileFailed, 0, batch_[entry].output_path, "the conversion could not be started", 0, {});
      return;
    }
    running_.push_back(Running{entry, cores, Clock::now(), std::move(child)});
  }

  // Sleeps until a child writes or ends, a stop signal comes, or the line is due.
  void wait_for_children(const sigset_t& open_mask) {
    std::vector<pollfd> fds;
    for (const Running& r : running_) fds.push_back(pollfd{r.child->progress_fd(), POLLIN, 0});
    const timespec period{0, kDisplayPeriodNs};
    if (ppoll(fds.data(), fds.size(), &period, &open_mask) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents != 0) running_[i].child->read_progress();
      for (const std::string& line : running_[i].child->take_messages()) display_.message(line);
    }
    for (auto it = running_.begin(); it != running_.end();) {
      ChildConversion& child = *it->child;
      if (child.running()) {
        ++it;
        continue;
      }
      // A child killed outright left its temporary: it is no longer locked.
      if (child.killed()) remove_stale_temporaries(folder_of(batch_[it->entry].output_path));
      report(it->entry, child.status(), std::chrono::duration<double>(Clock::now() - it->start).count(), child.output(),
             child.reason(), child.media_seconds(), child.notes());
      it = running_.erase(it);
    }
  }

  void report(size_t entry, int status, double took, const std::string& output, const std::string& reason,
              double media_seconds, const std::vector<std::string>& notes) {
    ++ended_;
    display_.report_notes(static_cast<int>(entry), notes);
    display_.report_entry(static_cast<int>(entry), static_cast<int8_t>(status), took, output, reason,
                          media_seconds);
  }

  const std::vector<BatchEntry>& batch_;
  const CliOptions& options_;
  const int jobs_;
  const int machine_ = machine_cores();
  ProgressDisplay display_;
  std::vector<Running> running_;
  size_t next_ = 0;
  int ended_ = 0;
  bool passed_on_ = false;
};

}  // namespace

int run_parallel_batch(const std::vector<BatchEntry>& batch, const CliOptions& options, int jobs,
                       ProgressStyle style, int refused) {
  return ParallelBatch(batch, options, jobs, style, refused).run();
}

}  // namespace corvane::cli
