#pragma once
// Work that must wait for the worker thread to end (a stopped batch closing
// its last file): held here and run from the event loop once it has ended,
// so the window never blocks on the worker.
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class WorkerWatch final : public QObject {
 public:
  explicit WorkerWatch(QObject* parent = nullptr);

  // Runs then at once when no worker runs; else once it has ended, after
  // what was asked before it.
  void WhenEnded(std::function<void()> then);
  bool Waiting() const { return !waiting_.empty(); }

 private:
  void Check();

  QTimer timer_;
  std::deque<std::function<void()>> waiting_;
};
