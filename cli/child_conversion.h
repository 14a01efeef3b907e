#pragma once
// Files converted by a worker process, a fork of this program that takes one
// file after another from it, runs this program's body for each with
// --as-child in the same process, and reports each file's progress and end
// as lines through a pipe. A file so pays no fork and no first touch of the
// memory a new process would fault in.
//
// The worker runs in its own process group, reads only the parent's lines
// and writes only into the pipe (standard output and error both), so that
// this program alone writes to the terminal. Should this program end first,
// the worker quits at once and leaves nothing behind; should this program be
// stopped (SIGSTOP), the worker stops itself too, and goes on when this
// program lets it.
#include <signal.h>

#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/child_process.h"
#include "cli/child_protocol.h"
#include "cli/options.h"

namespace corvane::cli {

// A child's exit status when its conversion could not be started for want of
// a thread: the file may be tried again once a running one has ended.
inline constexpr int kExitNotStarted = 75;

class ChildConversion {
 public:
  // Starts a worker with child_mask as its signal mask; running() is false
  // when it could not start (not_started() then tells whether for want of
  // processes).
  ChildConversion(const CliOptions& options, const sigset_t& child_mask);

  // Gives the worker entry, file number file of the batch, planning for
  // cores processors (extra_args before the input: a resumable part's);
  // false when the worker is gone. What follows is that file's until
  // file_ended().
  bool begin(const BatchEntry& entry, int file, int cores, const std::vector<std::string>& extra_args = {});
  // The current file has ended (its "end" line came, or the worker ended).
  bool file_ended() const { return file_ended_; }
  // The worker is alive and may take another file.
  bool reusable() const { return running() && file_ended_ && !killed_; }
  // Lets the worker end: it reads no more files and quits.
  void let_go() { process_.end_lines(); }
  // Lets the worker end and reaps it.
  void retire();

  bool running() const { return process_.running(); }
  // The pipe to wait on for progress and for the end.
  int progress_fd() const { return process_.fd(); }
  // Takes what the worker wrote; at the end of its output, reaps it.
  void read_progress();
  // Asks the child's process group to end its file early, as Ctrl-C would.
  void interrupt() { process_.signal(SIGINT); }

  int percent() const { return report_.percent; }
  // What the child said at its end: the name its output took, why it failed,
  // how many seconds of media it converted, what its output left out or cut.
  const std::string& output() const { return report_.output; }
  const std::string& reason() const { return report_.reason; }
  double media_seconds() const { return report_.media_seconds; }
  const std::vector<std::string>& notes() const { return report_.notes; }
  // Once ended: the file status the child's exit gives (done, failed, or
  // pending for a cancelled file).
  int status() const { return status_; }
  // True when a signal ended the child (it could not clean up after itself),
  // and which one.
  bool killed() const { return killed_; }
  int end_signal() const { return end_signal_; }
  // True when the child could not be forked or could not start its
  // conversion for want of processes or threads: not the file's fault.
  bool not_started() const { return not_started_; }
  // Stops the child's process group where it is, and lets it go on.
  void pause() { process_.signal(SIGSTOP); }
  void resume() { process_.signal(SIGCONT); }
  // Lines the child wrote besides its reports (log lines, warnings), taken.
  std::vector<std::string> take_messages() { return std::move(messages_); }

 private:
  void take_line(const std::string& line);
  void end_file(int exit_status);
  void reap();

  const CliOptions& options_;
  ChildReport report_;
  ChildProcess process_;
  bool file_ended_ = true;
  bool killed_ = false;
  int end_signal_ = 0;
  bool not_started_ = false;
  int status_ = 0;
  std::vector<std::string> messages_;
};

// The child's command line: the target options, its file's number in the
// batch (from 1), its share of the processors, the planned output.
std::vector<std::string> child_arguments(const BatchEntry& entry, int file, const CliOptions& options, int cores,
                                         const std::vector<std::string>& extra_args = {});

}  // namespace corvane::cli
