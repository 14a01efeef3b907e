#pragma once
// A child process forked from this program without exec, writing lines into
// a pipe to it: how both of corvane-cli's children, a side-by-side
// conversion and the probe process, are started, read and reaped.
//
// The child reads nothing (standard input is /dev/null) unless it takes
// lines from this program (its standard input is then a second pipe), writes into the pipe
// (standard output, and standard error when asked) and keeps nothing else of
// this program's open. The stop signals, the terminal's and SIGCONT get their
// default action back, and the mask given. When this program ends, the child gets the signal given,
// and it quits at once when this program went before it could ask for that.
//
// This program must be single-threaded at each fork: the child starts with
// every lock and buffer as it was then. Debug and test builds check it.
#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace corvane::cli {

// True when the process is stopped (by a signal), as /proc tells it.
bool process_stopped(pid_t pid);

// How many more processes and threads this user may start under its process
// limit (RLIMIT_NPROC); -1 when it has none (or, as root, is not held to it).
int process_room();

struct ChildStart {
  // In a process group of its own: a Ctrl-C at the terminal reaches only this
  // program, which passes it on.
  bool own_group = false;
  bool errors_to_pipe = false;
  // Standard input is a pipe from this program (send_line, end_lines).
  bool lines_from_parent = false;
  int parent_gone_signal = SIGKILL;
  sigset_t mask{};
};

class ChildProcess {
 public:
  // Flushes what this program has buffered, forks, and runs body in the
  // child; body never returns. running() is false when it could not start.
  ChildProcess(const ChildStart& start, const std::function<void()>& body);
  // A child still running is killed (its group too) and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Started and not yet reaped.
  bool running() const { return pid_ > 0 && !reaped_; }
  // Why it could not start (an errno value: EAGAIN for a refused fork); 0 once started.
  int start_error() const { return start_error_; }
  // The pipe to wait on for its lines and for its end.
  int fd() const { return fd_; }

  // Takes what the child wrote, handing each whole line to take_line; false
  // at the end of its output, with what followed the last line end in rest().
  bool read_lines(const std::function<void(const std::string&)>& take_line);
  const std::string& rest() const { return unread_; }

  // Writes line and its line end to the child's standard input; false when
  // the child no longer reads it (or takes no lines).
  bool send_line(const std::string& line);
  // Closes the child's standard input: it reads its end.
  void end_lines();

  // Stopped by a signal.
  bool stopped() const { return running() && process_stopped(pid_); }

  // Sends number to the child, or to its group when it has one.
  void signal(int number) const;
  // Waits for the child's end; false when it could not be had.
  bool reap(int& wait_status);

 private:
  pid_t pid_ = -1;
  bool own_group_ = false;
  bool reaped_ = false;
  int fd_ = -1;
  int lines_fd_ = -1;  // the write end of the child's standard input
  int start_error_ = 0;
  std::string unread_;
};

}  // namespace corvane::cli
