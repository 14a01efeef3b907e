#include "cli/parallel_batch.h"

#include <poll.h>

#include <chrono>
#include <memory>

#include "cli/child_conversion.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "engine/job_record.h"

namespace corvane::cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDisplayPeriodMs = 150;

struct Running {
  size_t entry;
  Clock::time_point start;
  std::unique_ptr<ChildConversion> child;
};

class ParallelBatch {
 public:
  ParallelBatch(const std::vector<BatchEntry>& batch, const CliOptions& options, int jobs, bool terminal)
      : batch_(batch), options_(options), jobs_(jobs), terminal_(terminal), start_(Clock::now()) {
    for (const BatchEntry& entry : batch_) media_left_ += entry.duration_seconds;
  }

  int run() {
    for (;;) {
      if (interrupted() && !passed_on_) pass_on_interrupt();
      while (!interrupted() && next_ < batch_.size() && running_.size() < static_cast<size_t>(jobs_)) begin_next();
      if (running_.empty()) break;
      draw_line();
      wait_for_children();
    }
    clear_line();
    const size_t left = batch_.size() - ended_;
    if (left > 0) write_err(std::to_string(left) + " file(s) not converted\n");
    return converted_;
  }

 private:
  void pass_on_interrupt() {
    clear_line();
    write_err("corvane-cli: interrupted; finishing the current files (Ctrl-C again quits at once)\n");
    for (Running& r : running_) r.child->interrupt();
    passed_on_ = true;
  }

  void begin_next() {
    const size_t entry = next_++;
    auto child = std::make_unique<ChildConversion>(batch_[entry], options_, jobs_);
    if (!child->running()) {
      report(entry, kFileFailed, 0);
      return;
    }
    running_.push_back(Running{entry, Clock::now(), std::move(child)});
  }

  // Sleeps until a child writes or ends, a signal comes, or the line is due.
  void wait_for_children() {
    std::vector<pollfd> fds;
    for (const Running& r : running_) fds.push_back(pollfd{r.child->progress_fd(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), kDisplayPeriodMs) <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents != 0) running_[i].child->read_progress();
    }
    for (auto it = running_.begin(); it != running_.end();) {
      if (it->child->running()) {
        ++it;
        continue;
      }
      const double took = std::chrono::duration<double>(Clock::now() - it->start).count();
      report(it->entry, it->child->status(), took);
      it = running_.erase(it);
    }
  }

  void report(size_t entry, int status, double took) {
    if (status == kFileDone) ++converted_;
    ++ended_;
    media_done_ += batch_[entry].duration_seconds;
    media_left_ -= batch_[entry].duration_seconds;
    clear_line();
    write_err(result_line(static_cast<int>(entry), static_cast<int>(batch_.size()), batch_[entry],
                          outcome_text(status, took, batch_[entry].duration_seconds)));
  }

  // "files 3 of 40 done, 4 at once  57%  3.1x  0:12 left": the percent is of the whole batch's media.
  void draw_line() {
    if (!terminal_) return;
    double running_done = 0;
    for (const Running& r : running_) running_done += batch_[r.entry].duration_seconds * r.child->percent() / 100.0;
    const double total = media_done_ + media_left_;
    const int percent = total > 0 ? static_cast<int>((media_done_ + running_done) * 100 / total) : 0;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    const std::string head = "files " + std::to_string(ended_) + " of " + std::to_string(batch_.size()) +
                             " done, " + std::to_string(running_.size()) + " at once  ";
    const std::string tail = std::to_string(percent) + "%" +
                             speed_text(media_done_ + running_done, media_left_ - running_done, elapsed);
    write_err(fitted_line(head, "", tail));
    line_shown_ = true;
  }

  void clear_line() {
    if (!line_shown_) return;
    write_err("\r\033[K");
    line_shown_ = false;
  }

  const std::vector<BatchEntry>& batch_;
  const CliOptions& options_;
  const int jobs_;
  const bool terminal_;
  const Clock::time_point start_;
  std::vector<Running> running_;
  size_t next_ = 0;
  size_t ended_ = 0;
  int converted_ = 0;
  double media_done_ = 0;
  double media_left_ = 0;
  bool passed_on_ = false;
  bool line_shown_ = false;
};

}  // namespace

int run_parallel_batch(const std::vector<BatchEntry>& batch, const CliOptions& options, int jobs, bool terminal) {
  return ParallelBatch(batch, options, jobs, terminal).run();
}

}  // namespace corvane::cli
