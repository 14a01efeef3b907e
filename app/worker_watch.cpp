#include "app/worker_watch.h"

#include "engine/run/worker.h"

namespace {

// How often a running worker is looked at while work waits for its end.
constexpr int kLookEveryMs = 20;

}  // namespace

WorkerWatch::WorkerWatch(QObject* parent) : QObject(parent) {
  timer_.setInterval(kLookEveryMs);
  connect(&timer_, &QTimer::timeout, this, &WorkerWatch::Check);
}

void WorkerWatch::WhenEnded(std::function<void()> then) {
  if (waiting_.empty() && !corvane::worker_running()) {
    then();
    return;
  }
  waiting_.push_back(std::move(then));
  if (!timer_.isActive()) timer_.start();
}

// One at a time, each taken off first: what it runs may start a batch (and a
// dialog's event loop) before the rest is due.
void WorkerWatch::Check() {
  while (!waiting_.empty() && !corvane::worker_running()) {
    std::function<void()> next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
  }
  if (waiting_.empty()) timer_.stop();
}
