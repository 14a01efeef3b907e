#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the running batch to stop after the
// current file. A reader of the output that goes away (SIGPIPE) stops nothing.
#include <atomic>

namespace corvane::cli {

// From now on SIGINT, SIGTERM and SIGHUP set cancel (and the flag
// interrupted() reads); a second one ends the program at once, removing the
// unfinished output. SIGPIPE is
// ignored, so a failed write to standard error never ends the batch.
void install_interrupt_handler(std::atomic<bool>& cancel);

bool interrupted();

}  // namespace corvane::cli
