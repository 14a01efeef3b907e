#include "app/terminate_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

namespace {

// The handler only writes the signal's number as a byte; the event loop reads it.
int signal_pipe[2] = {-1, -1};

void note_signal(int number) {
  const char byte = static_cast<char>(number);
  (void)!::write(signal_pipe[1], &byte, 1);
}

// Each box waits in an event loop of its own, nested in the window's: the
// window cannot end before the boxes open over it have gone.
void close_boxes() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    if (auto* box = qobject_cast<QMessageBox*>(widget)) box->reject();
    if (auto* picker = qobject_cast<QFileDialog*>(widget)) picker->reject();
  }
}

}  // namespace

void on_terminate_signal(QObject& owner, std::function<void(int)> action) {
  if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &owner);
  // From the first signal on, a box that opens (one the ending itself asks,
  // or one shown after another that was closed) closes again at once.
  auto* box_closer = new QTimer(&owner);
  box_closer->setInterval(50);
  QObject::connect(box_closer, &QTimer::timeout, &owner, close_boxes);
  QObject::connect(notifier, &QSocketNotifier::activated, &owner, [action = std::move(action), box_closer] {
    char bytes[16];
    int number = 0;
    for (ssize_t got; (got = ::read(signal_pipe[0], bytes, sizeof bytes)) > 0;) number = bytes[got - 1];
    if (number <= 0) return;
    close_boxes();
    box_closer->start();
    action(number);
  });
  struct sigaction handling {};
  handling.sa_handler = note_signal;
  sigemptyset(&handling.sa_mask);
  handling.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(number, &handling, nullptr);
}
