#include "cli/child_conversion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/job_record.h"

namespace corvane::cli {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitInterrupted = 130;
constexpr char kSelf[] = "/proc/self/exe";

}  // namespace

std::vector<std::string> child_arguments(const BatchEntry& entry, int file, const CliOptions& options, int cores) {
  std::vector<std::string> args = {"corvane-cli"};
  args.insert(args.end(), options.target_args.begin(), options.target_args.end());
  if (options.verbose) args.push_back("--verbose");
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.6f", std::max(entry.duration_seconds, 0.0));
  args.insert(args.end(), {"--cores", std::to_string(cores), "--file-number", std::to_string(file),
                           "--probed-duration", duration, "--progress-lines", "--to", entry.output_path, "--",
                           entry.input_path});
  return args;
}

ChildConversion::ChildConversion(const BatchEntry& entry, int file, const CliOptions& options, int cores)
    : output_(entry.output_path) {
  const std::vector<std::string> args = child_arguments(entry, file, options, cores);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // Its own process group: a Ctrl-C at the terminal reaches only this
    // program, which passes it on once. Should this program end first, the
    // child is stopped too: cleanly, or at once when it was stopped before.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(EXIT_FAILURE);
    dup2(fds[1], STDOUT_FILENO);
    execv(kSelf, argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  fd_ = fds[0];
}

ChildConversion::~ChildConversion() {
  if (running()) {
    kill(pid_, SIGKILL);
    reap();
  }
  if (fd_ >= 0) close(fd_);
}

void ChildConversion::read_progress() {
  char buffer[256];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return;
  if (got <= 0) {
    reap();
    return;
  }
  unread_.append(buffer, static_cast<size_t>(got));
  for (size_t end; (end = unread_.find('\n')) != std::string::npos; unread_.erase(0, end + 1)) {
    const std::string line = unread_.substr(0, end);
    if (line.rfind("progress ", 0) == 0) percent_ = std::atoi(line.c_str() + 9);
    if (line.rfind("output ", 0) == 0) output_ = line.substr(7);
    if (line.rfind("failed ", 0) == 0) reason_ = line.substr(7);
  }
}

void ChildConversion::interrupt() {
  if (running()) kill(pid_, SIGINT);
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
  } else if (WIFEXITED(wait_status)) {
    const int code = WEXITSTATUS(wait_status);
    status_ = code == kExitConverted ? kFileDone : code == kExitInterrupted ? kFilePending : kFileFailed;
  } else {
    status_ = WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGINT ? kFilePending : kFileFailed;
  }
}

}  // namespace corvane::cli
