#include "app/add_progress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

#include "app/window_texts.h"
#include "presets/text_keys.h"

namespace keys = corvane::presets::text_keys;

namespace {

// An add that lasts longer shows how far it is.
constexpr int kShowAfterMs = 500;
// Events are handled every few milliseconds, not after every file: each
// round draws the window again.
constexpr int kEventsEveryMs = 40;

}  // namespace

AddProgress::AddProgress(QWidget& window) : window_(window) {
  clock_.start();
  since_events_.start();
}

AddProgress::~AddProgress() = default;

void AddProgress::Close() { dialog_.reset(); }

bool AddProgress::Due() const { return first_ || since_events_.elapsed() >= kEventsEveryMs; }

bool AddProgress::Stopped() const { return (dialog_ && dialog_->wasCanceled()) || !window_.isVisible(); }

bool AddProgress::Show(const QString& label, int value, int maximum) {
  first_ = false;
  if (!dialog_ && clock_.elapsed() > kShowAfterMs) {
    // Modal: while it shows, the window is drawn but takes no commands.
    dialog_ =
        std::make_unique<QProgressDialog>(QString(), corvane::window::qtext(keys::kCancelButton), 0, maximum, &window_);
    dialog_->setWindowTitle(window_.windowTitle());
    corvane::window::fit_caption(*dialog_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->show();
  }
  if (dialog_) {
    dialog_->setLabelText(label);
    if (dialog_->maximum() != maximum) dialog_->setMaximum(maximum);
    dialog_->setValue(maximum > 0 ? value : 0);
  }
  // Before the progress shows, the window is drawn but its commands wait.
  QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  since_events_.start();
  return !Stopped();
}
