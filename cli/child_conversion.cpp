#include "cli/child_conversion.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <utility>

extern "C" {
#include <libavutil/log.h>
}

#include "cli/hex_text.h"
#include "cli/interrupt.h"
#include "cli/run_cli.h"
#include "engine/run/failure_text.h"
#include "engine/run/job_record.h"

namespace corvane::cli {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitInterrupted = 130;
constexpr char kProgress[] = "progress ";
constexpr char kOutput[] = "output-hex ";
constexpr char kFailed[] = "failed ";
constexpr char kMedia[] = "media ";

bool starts_with(const std::string& line, const char* head, std::string& rest) {
  const size_t length = std::strlen(head);
  if (line.compare(0, length, head) != 0) return false;
  rest = line.substr(length);
  return true;
}

// In the new child: this program's body, run for the one file. A fork
// without exec keeps the libraries loaded and linked, a large share of a
// short file's time. The parent is single-threaded here, so every lock and
// buffer is as it was at fork.
[[noreturn]] void run_child(std::vector<std::string>& args, int pipe_end, pid_t parent,
                            const sigset_t& child_mask) {
  // Its own process group: a Ctrl-C at the terminal reaches only the parent,
  // which passes it on once.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, kParentGoneSignal);
  if (getppid() != parent) _exit(EXIT_FAILURE);  // the parent went before the line above
  for (const int number : kStopSignals) signal(number, SIG_DFL);
  sigprocmask(SIG_SETMASK, &child_mask, nullptr);
  const int nothing = open("/dev/null", O_RDONLY);
  if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(pipe_end, STDOUT_FILENO) < 0 ||
      dup2(pipe_end, STDERR_FILENO) < 0)
    _exit(127);
  // Nothing of the parent's stays open: the other children's pipes, for one.
  close_range(STDERR_FILENO + 1, ~0U, 0);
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

std::string child_output_line(const std::string& output) { return kOutput + to_hex(output); }

std::string child_failure_line(const std::string& reason) {
  std::string line = kFailed + reason;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

std::string child_media_line(double seconds) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%.3f", kMedia, seconds);
  return line;
}

ChildConversion::ChildConversion(const BatchEntry& entry, int file, const CliOptions& options, int cores,
                                 const sigset_t& child_mask)
    : output_(entry.output_path) {
  std::vector<std::string> args = child_arguments(entry, file, options, cores);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  // What the parent has buffered must not be written twice.
  std::cout.flush();
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) run_child(args, fds[1], parent, child_mask);
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // Also from here, so that a stop sent at once finds the group.
  setpgid(pid_, pid_);
  fd_ = fds[0];
}

ChildConversion::~ChildConversion() {
  if (running()) {
    kill(-pid_, SIGKILL);
    reap();
  }
  if (fd_ >= 0) close(fd_);
}

void ChildConversion::read_progress() {
  char buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    if (!unread_.empty()) take_line(std::exchange(unread_, {}));
    reap();
    return;
  }
  unread_.append(buffer, static_cast<size_t>(got));
  for (size_t end; (end = unread_.find('\n')) != std::string::npos; unread_.erase(0, end + 1))
    take_line(unread_.substr(0, end));
}

void ChildConversion::take_line(const std::string& line) {
  std::string rest;
  if (starts_with(line, kProgress, rest)) {
    percent_ = std::atoi(rest.c_str());
  } else if (starts_with(line, kOutput, rest)) {
    output_ = from_hex(rest);
  } else if (starts_with(line, kFailed, rest)) {
    reason_ = rest;
  } else if (starts_with(line, kMedia, rest)) {
    media_seconds_ = std::atof(rest.c_str());
  } else {
    messages_.push_back(line);
  }
}

void ChildConversion::interrupt() {
  if (running()) kill(-pid_, SIGINT);
}

void ChildConversion::reap() {
  int wait_status = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &wait_status, 0);
  } while (got < 0 && errno == EINTR);
  ended_ = true;
  if (got != pid_) {
    status_ = kFileFailed;
    if (reason_.empty()) reason_ = "the conversion was lost";
  } else if (WIFEXITED(wait_status)) {
    const int code = WEXITSTATUS(wait_status);
    status_ = code == kExitConverted ? kFileDone : code == kExitInterrupted ? kFilePending : kFileFailed;
    if (status_ == kFileFailed && reason_.empty()) reason_ = "ended with status " + std::to_string(code);
  } else if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGINT) {
    status_ = kFilePending;  // stopped before it could take the stop itself
  } else {
    const int number = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    killed_ = true;
    status_ = kFileFailed;
    reason_ = "ended by signal " + std::to_string(number) + " (" + strsignal(number) + ")";
  }
}

}  // namespace corvane::cli
