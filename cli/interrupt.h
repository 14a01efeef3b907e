#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the running batch to stop after the
// current file. A reader of the output that goes away (SIGPIPE) stops nothing,
// and neither does a file size limit (SIGXFSZ): the write fails instead.
#include <signal.h>

#include <atomic>

namespace corvane::cli {

inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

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
