#include "cli/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

#include "cli/interrupt.h"

namespace corvane::cli {
namespace {

#ifdef CORVANE_FORK_CHECK
// Threads of this process, as /proc lists them; 0 when it cannot tell.
int threads_running() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

// ThreadSanitizer runs a thread of its own from the first one started on.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif
#else
constexpr int kSanitizerThreads = 0;
#endif

void check_single_threaded() {
  const int running = threads_running();
  if (running <= 1 + kSanitizerThreads) return;
  std::fprintf(stderr, "corvane-cli: fork with %d threads running\n", running);
  std::abort();
}
#else
void check_single_threaded() {}
#endif

// Threads of the processes whose real owner is uid, as /proc lists them.
int64_t threads_of_user(uid_t uid) {
  int64_t count = 0;
  DIR* processes = opendir("/proc");
  if (!processes) return 0;
  while (const dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    bool owned = false;
    for (std::string key; status >> key;) {
      if (key == "Uid:") {
        uid_t real = 0;
        status >> real;
        owned = real == uid;
      } else if (key == "Threads:") {
        int64_t threads = 0;
        if (owned && status >> threads) count += threads;
        break;
      }
      status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
  }
  closedir(processes);
  return count;
}

// In the new child, before body.
void set_up_child(const ChildStart& start, pid_t parent, int pipe_end, int lines_end) {
  if (start.own_group) setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, start.parent_gone_signal);
  if (getppid() != parent) _exit(EXIT_FAILURE);  // the parent went before the line above
  for (const int number : kStopSignals) ::signal(number, SIG_DFL);
  for (const int number : kTerminalStopSignals) ::signal(number, SIG_DFL);
  ::signal(SIGCONT, SIG_DFL);
  sigprocmask(SIG_SETMASK, &start.mask, nullptr);
  const int input = lines_end >= 0 ? lines_end : open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(pipe_end, STDOUT_FILENO) < 0 ||
      (start.errors_to_pipe && dup2(pipe_end, STDERR_FILENO) < 0))
    _exit(127);
  // Nothing of the parent's stays open: the other children's pipes, for one.
  close_range(STDERR_FILENO + 1, ~0U, 0);
}

}  // namespace

bool process_stopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The state follows the name, which may hold anything but ends with ')'.
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'T';
}

int process_room() {
  rlimit limit{};
  if (getuid() == 0 || getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  const int64_t room = static_cast<int64_t>(limit.rlim_cur) - threads_of_user(getuid());
  return static_cast<int>(std::clamp<int64_t>(room, 0, std::numeric_limits<int>::max()));
}

ChildProcess::ChildProcess(const ChildStart& start, const std::function<void()>& body)
    : own_group_(start.own_group) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    start_error_ = errno;
    return;
  }
  int lines[2] = {-1, -1};
  if (start.lines_from_parent && pipe2(lines, O_CLOEXEC) != 0) {
    start_error_ = errno;
    close(fds[0]);
    close(fds[1]);
    return;
  }
  const pid_t parent = getpid();
  // What this program has buffered must not be written twice.
  std::cout.flush();
  std::fflush(nullptr);
  check_single_threaded();
  pid_ = fork();
  start_error_ = pid_ < 0 ? errno : 0;
  if (pid_ == 0) {
    set_up_child(start, parent, fds[1], lines[0]);
    body();
    _exit(127);
  }
  close(fds[1]);
  if (lines[0] >= 0) close(lines[0]);
  if (pid_ < 0) {
    close(fds[0]);
    if (lines[1] >= 0) close(lines[1]);
    return;
  }
  lines_fd_ = lines[1];
  // Also from here, so that a stop sent at once finds the group.
  if (own_group_) setpgid(pid_, pid_);
  fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (running()) {
    signal(SIGKILL);
    int wait_status = 0;
    reap(wait_status);
  }
  if (fd_ >= 0) close(fd_);
  end_lines();
}

bool ChildProcess::send_line(const std::string& line) {
  if (lines_fd_ < 0 || !running()) return false;
  const std::string bytes = line + '\n';
  // SIGPIPE is ignored here: a child gone is a failed write, not this program's end.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(lines_fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void ChildProcess::end_lines() {
  if (lines_fd_ >= 0) close(lines_fd_);
  lines_fd_ = -1;
}

bool ChildProcess::read_lines(const std::function<void(const std::string&)>& take_line) {
  char buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (got <= 0) return false;
  unread_.append(buffer, static_cast<size_t>(got));
  for (size_t end; (end = unread_.find('\n')) != std::string::npos; unread_.erase(0, end + 1))
    take_line(unread_.substr(0, end));
  return true;
}

void ChildProcess::signal(int number) const {
  if (running()) kill(own_group_ ? -pid_ : pid_, number);
}

bool ChildProcess::reap(int& wait_status) {
  if (pid_ <= 0) return false;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &wait_status, 0);
  } while (got < 0 && errno == EINTR);
  reaped_ = true;
  return got == pid_;
}

}  // namespace corvane::cli
