#include "cli/child_conversion.h"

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
  start.parent_gone_signal = kParentGoneSignal;
  start.mask = child_mask;
  return start;
}

// A parent stopped as a whole (SIGSTOP, which it cannot catch and pass on)
// stops its children too: each one stops itself on seeing it so, and the
// parent lets them go on when it is continued.
constexpr auto kParentLookPeriod = std::chrono::milliseconds(100);

bool parent_stopped(pid_t parent) {
  std::ifstream in("/proc/" + std::to_string(parent) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The state follows the name, which may hold anything but ends with ')'.
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'T';
}

void follow_parent_stops() {
  const pid_t parent = getppid();
  try {
    std::thread([parent] {
      for (;;) {
        std::this_thread::sleep_for(kParentLookPeriod);
        if (parent_stopped(parent)) kill(getpid(), SIGSTOP);
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the conversion will say so when it asks for its own.
  }
}

// In the new child: this program's body, run for the one file. A fork
// without exec keeps the libraries loaded and linked, a large share of a
// short file's time.
[[noreturn]] void run_child(std::vector<std::string>& args) {
  // The parent's way of writing FFmpeg's log is not the child's: its lines
  // go to the parent as they are.
  av_log_set_callback(av_log_default_callback);
  int status = EXIT_FAILURE;
  try {
    follow_parent_stops();
    // The parent's probe results are not this file's.
    renew_job_record();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    status = run_cli(static_cast<int>(args.size()), argv.data());
  } catch (const std::bad_alloc&) {
    std::printf("%s\n", child_failure_line(failure_text(AVERROR(ENOMEM))).c_str());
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

ChildConversion::ChildConversion(const BatchEntry& entry, int file, const CliOptions& options, int cores,
                                 const sigset_t& child_mask, const std::vector<std::string>& extra_args)
    : report_{0, entry.output_path, {}, 0, {}},
      process_(conversion_start(child_mask),
               [args = child_arguments(entry, file, options, cores, extra_args)]() mutable { run_child(args); }) {
  const int error = process_.start_error();
  not_started_ = error == EAGAIN || error == ENOMEM;
  if (error != 0) report_.reason = "the conversion could not be started: " + failure_text(AVERROR(error));
}

void ChildConversion::read_progress() {
  if (process_.read_lines([this](const std::string& line) { take_line(line); })) return;
  if (!process_.rest().empty()) take_line(process_.rest());
  reap();
}

void ChildConversion::take_line(const std::string& line) {
  if (!take_child_line(line, report_)) messages_.push_back(line);
}

void ChildConversion::reap() {
  int wait_status = 0;
  if (!process_.reap(wait_status)) {
    status_ = kFileFailed;
    if (report_.reason.empty()) report_.reason = "the conversion was lost";
  } else if (WIFEXITED(wait_status)) {
    const int code = WEXITSTATUS(wait_status);
    status_ = code == kExitConverted ? kFileDone : code == kExitInterrupted ? kFilePending : kFileFailed;
    not_started_ = code == kExitNotStarted;
    if (status_ == kFileFailed && report_.reason.empty()) report_.reason = "ended with status " + std::to_string(code);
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
