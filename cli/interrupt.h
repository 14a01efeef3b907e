#pragma once
// Ctrl-C (SIGINT) asks the running batch to stop after the current file.
#include <atomic>

namespace corvane::cli {

// From now on SIGINT sets cancel (and the flag interrupted() reads). A second
// SIGINT ends the program at once.
void install_interrupt_handler(std::atomic<bool>& cancel);

bool interrupted();

}  // namespace corvane::cli
