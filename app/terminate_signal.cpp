/*
 * Carries a signal out of its handler, where few calls are allowed, to owner's event loop through
 * one non-blocking pipe shared by the whole process.
 */
#include "app/terminate_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

// The handler only writes the signal's number as a byte; the event loop reads it.
int signal_pipe[2] = {-1, -1};

void note_signal(int number) {
  const char byte = static_cast<char>(number);
  (void)!::write(signal_pipe[1], &byte, 1);
}

}  // namespace

void on_terminate_signal(QObject& owner, std::function<void(int)> action) {
  if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &owner);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [action = std::move(action)] {
    char bytes[16];
    int number = 0;
    // Empties the pipe and keeps the last byte: SIGINT (2) and then SIGTERM (15), both waiting,
    // give one action with 15.
    for (ssize_t got; (got = ::read(signal_pipe[0], bytes, sizeof bytes)) > 0;) number = bytes[got - 1];
    if (number > 0) action(number);
  });
  struct sigaction handling {};
  handling.sa_handler = note_signal;
  sigemptyset(&handling.sa_mask);
  handling.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &handling, nullptr);
}
