#pragma once
// One file converted by a child process, a fork of this program that runs it
// with --as-child and reports its progress and its end as lines through a pipe.
//
// The child runs in its own process group, reads nothing (standard input is
// /dev/null) and writes only into the pipe (standard output and error both),
// so that this program alone writes to the terminal. Should this program end
// first, the child quits at once and leaves nothing behind.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/options.h"

namespace corvane::cli {

class ChildConversion {
 public:
  // Starts the child for entry, file number file of the batch, planning for
  // cores processors, with child_mask as its signal mask; running() is false
  // when it could not start.
  ChildConversion(const BatchEntry& entry, int file, const CliOptions& options, int cores,
                  const sigset_t& child_mask);
  ~ChildConversion();
  ChildConversion(const ChildConversion&) = delete;
  ChildConversion& operator=(const ChildConversion&) = delete;

  bool running() const { return pid_ > 0 && !ended_; }
  // The pipe to wait on for progress and for the end.
  int progress_fd() const { return fd_; }
  // Takes what the child wrote; at the end of its output, reaps it.
  void read_progress();
  // Asks the child's process group to end its file early, as Ctrl-C would.
  void interrupt();

  int percent() const { return percent_; }
  // What the child said at its end: the name its output took, why it failed,
  // how many seconds of media it converted.
  const std::string& output() const { return output_; }
  const std::string& reason() const { return reason_; }
  double media_seconds() const { return media_seconds_; }
  // Once ended: the file status the child's exit gives (done, failed, or
  // pending for a cancelled file).
  int status() const { return status_; }
  // True when a signal ended the child (it could not clean up after itself).
  bool killed() const { return killed_; }
  // Lines the child wrote besides its reports (log lines, warnings), taken.
  std::vector<std::string> take_messages() { return std::move(messages_); }

 private:
  void take_line(const std::string& line);
  void reap();

  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
  bool killed_ = false;
  int percent_ = 0;
  int status_ = 0;
  double media_seconds_ = 0;
  std::string unread_;
  std::string output_;
  std::string reason_;
  std::vector<std::string> messages_;
};

// The child's command line: the target options, its file's number in the
// batch (from 1), its share of the processors, the planned output.
std::vector<std::string> child_arguments(const BatchEntry& entry, int file, const CliOptions& options, int cores);

// The lines a child writes on its standard output about its end. The output
// name is written as hex: a name may hold a line end.
std::string child_output_line(const std::string& output);
std::string child_failure_line(const std::string& reason);
std::string child_media_line(double seconds);

}  // namespace corvane::cli
