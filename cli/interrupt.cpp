#include "cli/interrupt.h"

#include <unistd.h>

#include <csignal>

#include "engine/output/output_claim.h"

namespace corvane::cli {
namespace {

// Only lock-free atomics may be touched from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_stop_signal{0};  // the terminal stop signal that came
std::atomic<bool> g_continued{false};
std::atomic<std::atomic<bool>*> g_cancel{nullptr};

constexpr int kExitParentGone = 129;

extern "C" void on_interrupt(int signal_number) {
  // The second stop signal, of any kind, ends the program, and the file it
  // was writing goes with it.
  if (g_interrupted.exchange(true, std::memory_order_relaxed)) {
    remove_unfinished_output();
    // The default action has to be back before the raise, or the signal would only enter this
    // handler again.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  if (std::atomic<bool>* cancel = g_cancel.load(std::memory_order_relaxed))
    cancel->store(true, std::memory_order_relaxed);
}

extern "C" void on_terminal_stop(int signal_number) { g_stop_signal.store(signal_number, std::memory_order_relaxed); }

extern "C" void on_continue(int) { g_continued.store(true, std::memory_order_relaxed); }

extern "C" void on_parent_gone(int) {
  remove_unfinished_output();
  _exit(kExitParentGone);
}

// With restart, a call that a signal breaks into goes on as if none had
// come: the worker's reads and writes must not fail on a Ctrl-C.
void set_handler(int signal_number, void (*handler)(int), bool restart = true) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(signal_number, &action, nullptr);
}

// The stop handler again, restarting or not, unless a second stop has
// already put back the default (which is to come once the mask opens).
void set_stop_restart(bool restart) {
  for (const int signal_number : kStopSignals) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == on_interrupt) set_handler(signal_number, on_interrupt, restart);
  }
}

}  // namespace

void install_interrupt_handler(std::atomic<bool>& cancel) {
  // Stored before the handlers go in, so that the first signal already finds the flag to set.
  g_cancel.store(&cancel);
  for (const int signal_number : kStopSignals) set_handler(signal_number, on_interrupt);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool interrupted() { return g_interrupted.load(std::memory_order_relaxed); }

void quit_when_parent_goes() { set_handler(kParentGoneSignal, on_parent_gone); }

TerminalStopsTaken::TerminalStopsTaken() {
  for (const int signal_number : kTerminalStopSignals) set_handler(signal_number, on_terminal_stop);
  set_handler(SIGCONT, on_continue);
}

TerminalStopsTaken::~TerminalStopsTaken() {
  for (const int signal_number : kTerminalStopSignals) std::signal(signal_number, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
}

bool TerminalStopsTaken::take_stop_request() {
  stop_signal_ = g_stop_signal.exchange(0, std::memory_order_relaxed);
  return stop_signal_ != 0;
}

bool TerminalStopsTaken::take_continued() { return g_continued.exchange(false, std::memory_order_relaxed); }

// With the signal's own default action, so that the shell tells the stop as
// it tells any other; the handler again once continued.
void TerminalStopsTaken::stop_self() {
  const int signal_number = stop_signal_ != 0 ? stop_signal_ : SIGSTOP;
  std::signal(signal_number, SIG_DFL);
  ::kill(::getpid(), signal_number);
  if (signal_number != SIGSTOP) set_handler(signal_number, on_terminal_stop);
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal_number : kStopSignals) sigaddset(&stops, signal_number);
  sigprocmask(SIG_BLOCK, &stops, &previous_);
  set_stop_restart(false);
}

StopSignalsHeld::~StopSignalsHeld() {
  set_stop_restart(true);
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace corvane::cli
