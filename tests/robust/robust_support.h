#pragma once
// Helpers of the robustness tests: checksums, and batches run under a
// watchdog; with them what every test program shares.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "support/batch_job.h"
#include "support/clips.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace robust {

using namespace corvane::test;
namespace fs = std::filesystem;

// SHA-256 of a file's bytes, by the sha256sum program.
inline std::string sha256_of(const std::string& path) {
  const std::string out = run_program("sha256sum", {"--", path}).out;
  return out.substr(0, out.find(' '));
}

// Ends the test program when a step does not finish within the limit: a hang
// fails the test instead of stalling the whole run.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  // Starts the limit again for the next step, named in the failure message.
  void step(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
    started_ = std::chrono::steady_clock::now();
    woken_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    started_ = std::chrono::steady_clock::now();
    while (!done_) {
      if (woken_.wait_until(lock, started_ + limit_) == std::cv_status::timeout && !done_ &&
          std::chrono::steady_clock::now() >= started_ + limit_) {
        std::fprintf(stderr, "Watchdog: \"%s\" did not end within %lld s\n", name_.c_str(),
                     static_cast<long long>(limit_.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::string name_ = "start";
  std::chrono::steady_clock::time_point started_;
  bool done_ = false;
  std::thread thread_;
};

// Generous: a small clip takes well under a second, also under the sanitizers.
inline constexpr std::chrono::seconds kEntryLimit{120};

using corvane::BatchEntry;

// Loads a batch that converts to a small picture.
inline void fill_job(const std::vector<BatchEntry>& entries) {
  corvane::BatchTargets targets = test_targets();
  targets.video_width = 160;
  targets.video_height = 120;
  targets.video_bit_rate = 300000;
  load_test_batch(entries, targets);
}

// Runs the filled batch to its end; each entry must end within kEntryLimit.
// on_tick runs on this thread every few milliseconds while the batch runs.
template <typename Tick>
void run_batch(Tick on_tick) {
  corvane::JobRecord& job = corvane::job_record();
  Watchdog watchdog(kEntryLimit);
  if (!corvane::start_worker(job)) {
    std::fprintf(stderr, "the worker refused the batch\n");
    return;
  }
  int seen = -2;
  while (corvane::worker_running()) {
    const int current = job.current_file.load();
    if (current != seen) {
      seen = current;
      const std::string name = current >= 0 && current < job.file_count ? job.input_paths[current] : "batch";
      watchdog.step("entry " + std::to_string(current) + ": " + name);
    }
    on_tick(current);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  corvane::wait_worker();
}

inline void run_batch() {
  run_batch([](int) {});
}

}  // namespace robust
