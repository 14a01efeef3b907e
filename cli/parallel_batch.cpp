#include "cli/parallel_batch.h"

#include <poll.h>

#include <chrono>
#include <ctime>
#include <deque>
#include <memory>

#include "cli/batch_estimate.h"
#include "cli/child_conversion.h"
#include "cli/child_process.h"
#include "cli/interrupt.h"
#include "cli/memory_plan.h"
#include "cli/progress.h"
#include "engine/output/output_claim.h"
#include "engine/run/job_record.h"
#include "engine/run/memory_budget.h"
#include "engine/run/thread_plan.h"
#include "platform/shown_name.h"

namespace corvane::cli {
namespace {

using platform::shown_name;
using Clock = std::chrono::steady_clock;
constexpr long kDisplayPeriodNs = 150'000'000;
// After the batch goes on, its children are told again for a while: one
// that stopped itself on seeing the parent stopped may have done so just
// after the first word.
constexpr auto kResumeRepeat = std::chrono::seconds(1);

constexpr char kOutOfMemory[] = "ended by the out-of-memory killer";
// A worker whose file needed more memory than this is not kept for another
// file: what its heap keeps would be held idle, unseen by the budget.
constexpr int64_t kKeptWorkerMemory = int64_t{512} << 20;

struct Running {
  size_t entry;
  int cores;          // planned for
  int threads;        // at most, for the process limit
  int64_t memory;     // estimated for it
  int64_t oom_kills;  // the system's count when it began
  Clock::time_point start;
  std::unique_ptr<ChildConversion> child;
};

// A file waiting to begin; alone: with no other beside it.
struct Waiting {
  size_t entry;
  bool alone = false;
};

class ParallelBatch {
 public:
  ParallelBatch(const std::vector<BatchEntry>& batch, const std::vector<PictureSize>& pictures,
                const CliOptions& options, int jobs, ProgressStyle style, int refused, int skipped,
                const StatePlan& state)
      : state_(state),
        batch_(batch),
        pictures_(pictures),
        options_(options),
        jobs_(jobs),
        display_(batch, style),
        retried_(batch.size(), 0) {
    display_.set_refused(refused);
    display_.set_skipped(skipped);
    for (size_t i = 0; i < batch.size(); ++i) waiting_.push_back({i});
  }

  int run() {
    // From here on a stop signal comes in only inside the wait.
    const StopSignalsHeld held;
    TerminalStopsTaken terminal_stops;
    for (;;) {
      if (terminal_stops.take_stop_request()) stop_batch(terminal_stops);
      if (terminal_stops.take_continued()) resume_until_ = Clock::now() + kResumeRepeat;
      if (Clock::now() < resume_until_)
        for_each_worker([](ChildConversion& worker) { worker.resume(); });
      if (interrupted() && !passed_on_) pass_on_interrupt();
      while (!interrupted() && may_begin() && begin_next(held.open_mask())) {
      }
      if (running_.empty()) break;
      // Workers waiting for a file hold memory and threads the budget and the
      // process limit do not see: gone while a file waits for those or runs alone.
      if (wait_for_an_end_ || running_alone_) retire_idle_workers();
      double running_done = 0;
      for (const Running& r : running_) {
        const double done = batch_[r.entry].duration_seconds * r.child->percent() / 100.0;
        running_done += done;
        if (state_.keeper) state_.keeper->reached(state_.index[r.entry], r.child->percent(), done);
      }
      display_.draw_batch_line(ended_, static_cast<int>(running_.size()), running_done);
      wait_for_children(held.open_mask());
    }
    retire_idle_workers();
    return display_.finish_batch(ended_);
  }

 private:
  // Running and idle ones: an idle worker stops itself with this program too.
  template <typename Action>
  void for_each_worker(Action action) {
    for (Running& r : running_) action(*r.child);
    for (auto& worker : idle_) action(*worker);
  }

  void retire_idle_workers() {
    // All told first, so that they end side by side.
    for (auto& worker : idle_) worker->let_go();
    for (auto& worker : idle_) worker->retire();
    idle_.clear();
  }

  // A worker kept from an earlier file, else a new one.
  std::unique_ptr<ChildConversion> take_worker(const sigset_t& child_mask) {
    while (!idle_.empty()) {
      std::unique_ptr<ChildConversion> worker = std::move(idle_.back());
      idle_.pop_back();
      if (worker->running()) return worker;
    }
    return std::make_unique<ChildConversion>(options_, child_mask);
  }

  void pass_on_interrupt() {
    display_.message("corvane-cli: interrupted; finishing the current files (Ctrl-C again quits at once)");
    for (Running& r : running_) r.child->interrupt();
    passed_on_ = true;
  }

  // Ctrl-Z: the children, in groups of their own, stop with this program
  // and go on with it.
  void stop_batch(TerminalStopsTaken& terminal_stops) {
    for_each_worker([](ChildConversion& worker) { worker.pause(); });
    terminal_stops.stop_self();
    for_each_worker([](ChildConversion& worker) { worker.resume(); });
    resume_until_ = Clock::now() + kResumeRepeat;
  }

  // A further file may begin: a place is free, no file waits to run alone
  // beside others, and none began short of processes since the last end.
  bool may_begin() const {
    if (waiting_.empty() || running_.size() >= static_cast<size_t>(jobs_) || wait_for_an_end_) return false;
    if (!running_.empty() && (waiting_.front().alone || running_alone_)) return false;
    return true;
  }

  // Begins the first waiting file, or finds it must wait for a running one
  // to end (false). Each child plans its threads for its share of the
  // processors that the running ones leave free; it begins only when its
  // memory fits beside theirs.
  bool begin_next(const sigset_t& child_mask) {
    const Waiting next = waiting_.front();
    const size_t entry = next.entry;
    int taken = 0;
    int64_t committed = 0;
    for (const Running& r : running_) {
      taken += r.cores;
      committed += r.memory;
    }
    const int slots = next.alone ? 1 : jobs_ - static_cast<int>(running_.size());
    const int left = static_cast<int>(waiting_.size());
    int cores = batch_share(machine_, machine_ - taken, slots, left, ended_ > 0);
    // Measured with none of the batch's children running, and kept while they do.
    if (running_.empty()) {
      budget_ = memory_budget();
      process_room_ = process_room();
    }
    // Under a process limit, a child's threads must fit in what is left of
    // it: with fewer of them when it begins alone. Its chunks count too.
    const double seconds = batch_[entry].duration_seconds;
    const bool whole = state_.keeper != nullptr;  // each file into its resumable part
    ChildNeed need = child_need(pictures_[entry], seconds, options_, cores, whole);
    if (process_room_ >= 0) {
      int planned = 0;
      for (const Running& r : running_) planned += r.threads;
      if (planned + need.threads > process_room_) {
        if (!running_.empty()) {
          retire_idle_workers();
          wait_for_an_end_ = true;
          return false;
        }
        cores = 1;
        need = child_need(pictures_[entry], seconds, options_, cores, whole);
      }
    }
    // Alone, a file whose chunks would not fit is converted whole, on one thread.
    if (running_.empty() && budget_ >= 0 && need.memory > budget_ && cores > 1 &&
        conversion_memory(pictures_[entry], options_, cores) <= budget_) {
      cores = 1;
      need = child_need(pictures_[entry], seconds, options_, cores, whole);
    }
    const int threads = need.threads;
    const int64_t memory = need.memory;
    if (budget_ >= 0 && committed + memory > budget_) {
      if (!running_.empty()) {
        retire_idle_workers();
        wait_for_an_end_ = true;
        return false;
      }
      waiting_.pop_front();
      report(entry, kFileFailed, 0, batch_[entry].output_path, memory_need_text(memory), 0, {});
      return true;
    }
    waiting_.pop_front();
    const int64_t oom_kills = oom_kills_so_far();
    // With a state file each child writes into its file's resumable part.
    std::vector<std::string> part_args;
    if (state_.keeper) {
      part_args = {"--part", state_.part(entry)};
      if (state_.continue_part[entry]) part_args.push_back("--continue-part");
      state_.keeper->began(state_.index[entry]);
    }
    if (next.alone) retire_idle_workers();
    const int file = static_cast<int>(entry) + 1;
    auto child = take_worker(child_mask);
    bool begun = child->running() && child->begin(batch_[entry], file, cores, part_args);
    if (!begun && child->running()) {
      // A kept worker gone meanwhile: a new one.
      child = std::make_unique<ChildConversion>(options_, child_mask);
      begun = child->running() && child->begin(batch_[entry], file, cores, part_args);
    }
    if (!begun) {
      // Short of processes: once a running file has ended there is room again.
      if (child->not_started() && !running_.empty()) {
        waiting_.push_front(next);
        wait_for_an_end_ = true;
        return false;
      }
      const std::string reason = child->reason().empty() ? "the conversion could not be started" : child->reason();
      report(entry, kFileFailed, 0, batch_[entry].output_path, reason, 0, {});
      return true;
    }
    running_alone_ = next.alone;
    running_.push_back(Running{entry, cores, threads, memory, oom_kills, Clock::now(), std::move(child)});
    return true;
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
      if (!it->child->file_ended()) {
        ++it;
        continue;
      }
      ended(*it);
      if (it->child->reusable() && it->memory <= kKeptWorkerMemory && !interrupted())
        idle_.push_back(std::move(it->child));
      it = running_.erase(it);
    }
  }

  void ended(const Running& r) {
    const ChildConversion& child = *r.child;
    const bool others = running_.size() > 1;
    wait_for_an_end_ = false;
    running_alone_ = false;
    // A child killed outright left its temporary: it is no longer locked.
    if (child.killed()) remove_stale_temporaries(folder_of(batch_[r.entry].output_path));
    // Short of threads beside others: again once there is room.
    if (child.not_started() && others && !interrupted()) {
      waiting_.push_front({r.entry});
      wait_for_an_end_ = true;
      return;
    }
    std::string reason = child.reason();
    const int64_t oom_kills = oom_kills_so_far();
    if (child.killed() && child.end_signal() == SIGKILL && oom_kills > r.oom_kills) {
      reason = kOutOfMemory;
      // Once more, with the whole machine's memory to itself.
      if (!retried_[r.entry] && !interrupted()) {
        retried_[r.entry] = 1;
        display_.message("corvane-cli: " + shown_name(batch_[r.entry].input_path) + ": " + reason +
                         "; trying it again alone");
        waiting_.push_front({r.entry, true});
        return;
      }
    }
    report(r.entry, child.status(), std::chrono::duration<double>(Clock::now() - r.start).count(), child.output(),
           reason, child.media_seconds(), child.notes());
  }

  void report(size_t entry, int status, double took, const std::string& output, const std::string& reason,
              double media_seconds, const std::vector<std::string>& notes) {
    ++ended_;
    if (state_.keeper) state_.keeper->ended(state_.index[entry], static_cast<int8_t>(status));
    display_.report_notes(static_cast<int>(entry), notes);
    display_.report_entry(static_cast<int>(entry), static_cast<int8_t>(status), took, output, reason,
                          media_seconds);
  }

  const StatePlan& state_;
  const std::vector<BatchEntry>& batch_;
  const std::vector<PictureSize>& pictures_;
  const CliOptions& options_;
  const int jobs_;
  const int machine_ = machine_cores();
  ProgressDisplay display_;
  std::vector<Running> running_;
  std::vector<std::unique_ptr<ChildConversion>> idle_;  // workers kept for the next files
  std::deque<Waiting> waiting_;
  std::vector<char> retried_;  // per entry: tried again alone after the out-of-memory killer
  int64_t budget_ = -1;        // bytes of memory the batch may take; -1: not known
  int process_room_ = -1;      // processes and threads it may start; -1: no limit
  bool wait_for_an_end_ = false;
  bool running_alone_ = false;
  Clock::time_point resume_until_{};
  int ended_ = 0;
  bool passed_on_ = false;
};

}  // namespace

int run_parallel_batch(const std::vector<BatchEntry>& batch, const std::vector<PictureSize>& pictures,
                       const CliOptions& options, int jobs, ProgressStyle style, int refused, int skipped,
                       const StatePlan& state) {
  return ParallelBatch(batch, pictures, options, jobs, style, refused, skipped, state).run();
}

}  // namespace corvane::cli
