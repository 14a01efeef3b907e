#include "cli/child_conversion.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

extern "C" {
#include <libavutil/log.h>
}

#include "cli/interrupt.h"
#include "cli/run_cli.h"
#include "engine/run/failure_text.h"
#include "engine/run/job_record.h"

namespace corvane::cli {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitInterrupted = 130;

ChildStart conversion_start(const sigset_t& child_mask) {
  ChildStart start;
  start.own_group = true;
  start.errors_to_pipe = true;
  start.lines_from_parent = true;
  start.parent_gone_signal = kParentGoneSignal;
  start.mask = child_mask;
  return start;
}

// A parent stopped as a whole (SIGSTOP, which it cannot catch and pass on)
// stops its children too: each one stops itself on seeing it so, and the
// parent lets them go on when it is continued.
constexpr auto kParentLookPeriod = std::chrono::milliseconds(100);

void follow_parent_stops() {
  const pid_t parent = getppid();
  try {
    std::thread([parent] {
      for (;;) {
        std::this_thread::sleep_for(kParentLookPeriod);
        if (process_stopped(parent)) kill(getpid(), SIGSTOP);
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the conversion will say so when it asks for its own.
  }
}

// A worker keeps the memory a file's buffers took for the next file: grown
// in large steps, never given back at the top, and large buffers too from
// the heap, so that each file does not fault its pages in anew.
void keep_heap_for_the_next_file() {
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// One line from the parent on standard input, without its line end; false
// at its end.
bool read_parent_line(std::string& line) {
  line.clear();
  char c = 0;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

// This program's body for one file, with a record as if new.
int convert_file(std::vector<std::string>& args) {
  // The parent's probe results, or the last file's, are not this file's.
  renew_job_record();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return run_cli(static_cast<int>(args.size()), argv.data());
}

// In the new worker: one file after another, as the parent gives them, until
// it has no more. A fork without exec keeps the libraries loaded and linked,
// and a worker kept keeps its memory faulted in: a large share of a short
// file's time.
[[noreturn]] void run_worker() {
  // The parent's way of writing FFmpeg's log is not the worker's: its lines
  // go to the parent as they are.
  av_log_set_callback(av_log_default_callback);
  int status = kExitConverted;
  bool go_on = true;
  follow_parent_stops();
  keep_heap_for_the_next_file();
  for (std::string line; go_on && read_parent_line(line);) {
    std::vector<std::string> args;
    if (!take_worker_file_line(line, args)) break;
    try {
      status = convert_file(args);
    } catch (const std::bad_alloc&) {
      std::printf("%s\n", child_failure_line(failure_text(AVERROR(ENOMEM))).c_str());
      status = EXIT_FAILURE;
      go_on = false;  // what ran out may have left the engine's state half made
    }
    std::printf("%s\n", child_end_line(status).c_str());
    std::fflush(nullptr);
    // A stop asked ends the batch.
    if (status == kExitInterrupted || interrupted()) go_on = false;
  }
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace

std::vector<std::string> child_arguments(const BatchEntry& entry, int file, const CliOptions& options, int cores,
                                         const std::vector<std::string>& extra_args) {
  std::vector<std::string> args = {"corvane-cli"};
  args.insert(args.end(), options.target_args.begin(), options.target_args.end());
  if (options.verbose) args.push_back("--verbose");
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.6f", std::max(entry.duration_seconds, 0.0));
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  args.insert(args.end(), {"--cores", std::to_string(cores), "--file-number", std::to_string(file),
                           "--probed-duration", duration, "--as-child", "--to", entry.output_path, "--",
                           entry.input_path});
  return args;
}

ChildConversion::ChildConversion(const CliOptions& options, const sigset_t& child_mask)
    : options_(options), process_(conversion_start(child_mask), [] { run_worker(); }) {
  const int error = process_.start_error();
  not_started_ = error == EAGAIN || error == ENOMEM;
  if (error != 0) report_.reason = "the conversion could not be started: " + failure_text(AVERROR(error));
}

bool ChildConversion::begin(const BatchEntry& entry, int file, int cores, const std::vector<std::string>& extra_args) {
  report_ = ChildReport{};
  report_.output = entry.output_path;
  status_ = 0;
  killed_ = false;
  end_signal_ = 0;
  not_started_ = false;
  file_ended_ = false;
  if (process_.send_line(worker_file_line(child_arguments(entry, file, options_, cores, extra_args)))) return true;
  file_ended_ = true;
  return false;
}

void ChildConversion::retire() {
  process_.end_lines();
  if (!process_.running()) return;
  // One stopped with this program still reads its end once it goes on. Only
  // then: a signal to a worker on its way out can upset what runs at its exit.
  if (process_.stopped()) process_.signal(SIGCONT);
  int wait_status = 0;
  process_.reap(wait_status);
}

void ChildConversion::read_progress() {
  if (process_.read_lines([this](const std::string& line) { take_line(line); })) return;
  if (!process_.rest().empty()) take_line(process_.rest());
  reap();
}

void ChildConversion::take_line(const std::string& line) {
  if (!take_child_line(line, report_)) {
    messages_.push_back(line);
  } else if (report_.ended && !file_ended_) {
    end_file(report_.exit_status);
  }
}

void ChildConversion::end_file(int exit_status) {
  file_ended_ = true;
  status_ = exit_status == kExitConverted ? kFileDone : exit_status == kExitInterrupted ? kFilePending : kFileFailed;
  not_started_ = exit_status == kExitNotStarted;
  if (status_ == kFileFailed && report_.reason.empty())
    report_.reason = "ended with status " + std::to_string(exit_status);
}

void ChildConversion::reap() {
  int wait_status = 0;
  const bool had_file = !file_ended_;
  const bool reaped = process_.reap(wait_status);
  // A worker that ends between files leaves nothing to report.
  if (!had_file) return;
  file_ended_ = true;
  if (!reaped) {
    status_ = kFileFailed;
    if (report_.reason.empty()) report_.reason = "the conversion was lost";
  } else if (WIFEXITED(wait_status)) {
    end_file(WEXITSTATUS(wait_status));
  } else if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGINT) {
    status_ = kFilePending;  // stopped before it could take the stop itself
  } else {
    const int number = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    killed_ = true;
    end_signal_ = number;
    status_ = kFileFailed;
    report_.reason = "ended by signal " + std::to_string(number) + " (" + strsignal(number) + ")";
  }
}

}  // namespace corvane::cli
