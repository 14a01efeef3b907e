#include "cli/interrupt.h"

#include <csignal>

#include "engine/output_claim.h"

namespace corvane::cli {
namespace {

// Only lock-free atomics may be touched from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

std::atomic<bool> g_interrupted{false};
std::atomic<std::atomic<bool>*> g_cancel{nullptr};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_interrupt(int signal_number) {
  // The second stop signal, of any kind, ends the program, and the file it
  // was writing goes with it.
  if (g_interrupted.exchange(true, std::memory_order_relaxed)) {
    remove_unfinished_output();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  if (std::atomic<bool>* cancel = g_cancel.load(std::memory_order_relaxed))
    cancel->store(true, std::memory_order_relaxed);
}

}  // namespace

void install_interrupt_handler(std::atomic<bool>& cancel) {
  g_cancel.store(&cancel);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool interrupted() { return g_interrupted.load(std::memory_order_relaxed); }

}  // namespace corvane::cli
