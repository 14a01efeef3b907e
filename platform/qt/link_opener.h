#pragma once
// Opens an address with the desktop's opener without blocking the interface:
// the opener runs as a child process and its exit status is the answer.
#include <functional>
#include <string>

namespace corvane::platform {

// Starts the opener for target and returns at once; done runs on this thread's
// event loop with kOpenSucceeded when the opener exited 0, kOpenNotFound when
// it said the target is missing (or a local target is not there), else
// kOpenNoHandler. An opener that cannot start gives way to the next one
// (opener_commands); an opener still running when the program ends is left
// running.
void open_link_async(const std::string& target, std::function<void(int)> done);

}  // namespace corvane::platform
