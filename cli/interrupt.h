#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the running batch to stop after the
// current file. A reader of the output that goes away (SIGPIPE) stops nothing,
// and neither does a file size limit (SIGXFSZ): the write fails instead.
#include <signal.h>

#include <atomic>

namespace corvane::cli {

inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What stops a program from the terminal: Ctrl-Z, and reading or writing it
// from the background.
inline constexpr int kTerminalStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// What a child of a side-by-side batch gets when its parent ends.
inline constexpr int kParentGoneSignal = SIGUSR1;

// From now on SIGINT, SIGTERM and SIGHUP set cancel (and the flag
// interrupted() reads); a second one ends the program at once, removing the
// unfinished output. SIGPIPE and SIGXFSZ are ignored.
void install_interrupt_handler(std::atomic<bool>& cancel);

bool interrupted();

// For a child of a side-by-side batch: kParentGoneSignal ends the program at
// once, removing the unfinished output; no file takes its final name.
void quit_when_parent_goes();

// While it lives, a terminal stop signal does not stop this program but is
// told by take_stop_request(), and a SIGCONT by take_continued(): a parent
// whose children run in groups of their own stops them, then itself, and
// lets them go on with it.
class TerminalStopsTaken {
 public:
  TerminalStopsTaken();
  ~TerminalStopsTaken();
  TerminalStopsTaken(const TerminalStopsTaken&) = delete;
  TerminalStopsTaken& operator=(const TerminalStopsTaken&) = delete;

  // Each true once for each signal (or run of them) that came.
  bool take_stop_request();
  bool take_continued();
  // Stops this program as the last stop signal taken would have.
  void stop_self();

 private:
  int stop_signal_ = 0;
};

// Holds the stop signals back while it lives, so that none comes between a
// look at interrupted() and the wait that follows; the wait lets them in
// (ppoll with open_mask()), and a stop ends it at once: meanwhile the
// handlers do not restart what a signal breaks into.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  // The mask from before: for ppoll, and for children.
  const sigset_t& open_mask() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace corvane::cli
