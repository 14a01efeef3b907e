#pragma once
// One file converted by a child process of this program (--to), which reports
// its progress as "progress N" lines through a pipe.
#include <sys/types.h>

#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/options.h"

namespace corvane::cli {

class ChildConversion {
 public:
  // Starts the child for entry, file number file of the batch, planning for
  // cores processors; running() is false when it could not start.
  ChildConversion(const BatchEntry& entry, int file, const CliOptions& options, int cores);
  ~ChildConversion();
  ChildConversion(const ChildConversion&) = delete;
  ChildConversion& operator=(const ChildConversion&) = delete;

  bool running() const { return pid_ > 0 && !ended_; }
  // The pipe to wait on for progress and for the end.
  int progress_fd() const { return fd_; }
  // Takes what the child wrote; at the end of its output, reaps it.
  void read_progress();
  // Asks the child to end its file early, as Ctrl-C would.
  void interrupt();

  int percent() const { return percent_; }
  // What the child said at its end: the name its output took, why it failed.
  const std::string& output() const { return output_; }
  const std::string& reason() const { return reason_; }
  // Once ended: the file status the child's exit gives (done, failed, or
  // pending for a cancelled file).
  int status() const { return status_; }

 private:
  void reap();

  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
  int percent_ = 0;
  int status_ = 0;
  std::string unread_;
  std::string output_;
  std::string reason_;
};

// The child's command line: file is the entry's number in the batch (from 1).
std::vector<std::string> child_arguments(const BatchEntry& entry, int file, const CliOptions& options, int cores);

}  // namespace corvane::cli
