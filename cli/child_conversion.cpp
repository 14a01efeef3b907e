#include "cli/child_conversion.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

// In the new child: this program's body, run for the one file. A fork
// without exec keeps the libraries loaded and linked, a large share of a
// short file's time.
[[noreturn]] void run_child(std::vector<std::string>& args) {
  // The parent's way of writing FFmpeg's log is not the child's: its lines
  // go to the parent as they are.
  av_log_set_callback(av_log_default_callback);
  int status = EXIT_FAILURE;
  try {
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

std::vector<std::string> child_arguments(const BatchEntry& entry, int file, const CliOptions& options, int cores) {
  std::vector<std::string> args = {"corvane-cli"};
  args.insert(args.end(), options.target_args.begin(), options.target_args.end());
  if (options.verbose) args.push_back("--verbose");
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.6f", std::max(entry.duration_seconds, 0.0));
  args.insert(args.end(), {"--cores", std::to_string(cores), "--file-number", std::to_string(file),
                           "--probed-duration", duration, "--as-child", "--to", entry.output_path, "--",
                           entry.input_path});
  return args;
}

ChildConversion::ChildConversion(const BatchEntry& entry, int file, const CliOptions& options, int cores,
                                 const sigset_t& child_mask)
    : report_{0, entry.output_path, {}, 0, {}},
      process_(conversion_start(child_mask),
               [args = child_arguments(entry, file, options, cores)]() mutable { run_child(args); }) {}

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
    if (status_ == kFileFailed && report_.reason.empty()) report_.reason = "ended with status " + std::to_string(code);
  } else if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGINT) {
    status_ = kFilePending;  // stopped before it could take the stop itself
  } else {
    const int number = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    killed_ = true;
    status_ = kFileFailed;
    report_.reason = "ended by signal " + std::to_string(number) + " (" + strsignal(number) + ")";
  }
}

}  // namespace corvane::cli
