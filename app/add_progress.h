#pragma once
// How far a long add is: shown once the add has lasted half a second, with
// Cancel; the window is drawn and answers every few milliseconds meanwhile.
#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

class AddProgress {
 public:
  explicit AddProgress(QWidget& window);
  ~AddProgress();

  // Once every few milliseconds (or when now is set): shows label and value
  // of maximum (0 for a walk of unknown length) and lets the window answer.
  // label is asked only then. False once the add is cancelled or the window
  // closed.
  template <typename Label>
  bool Tick(const Label& label, int value, int maximum, bool now = false) {
    if (!now && !Due()) return !Stopped();
    return Show(label(), value, maximum);
  }

  // The add has ended: the progress goes.
  void Close();

 private:
  bool Due() const;
  bool Stopped() const;
  bool Show(const QString& label, int value, int maximum);

  QWidget& window_;
  QElapsedTimer clock_;
  QElapsedTimer since_events_;
  std::unique_ptr<QProgressDialog> dialog_;
  bool first_ = true;
};
