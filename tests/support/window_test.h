#pragma once
// Base of the window tests: the program's folder laid out once per run, a
// fake desktop installed for the whole run, and before each test a desktop
// with nothing asked and setting.ini with exactly the given lines. The batch
// window tests add a work folder, a long clip and a guard against a batch
// that does not end.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "support/fake_desktop.h"

namespace corvane::test {

// Chinese texts, open the output folder when done.
inline const QByteArray kChineseSettings = "[LANGUAGE]\nfile=Chinese.ini\n\n[DIR]\nopen=1\n";

class WindowTest : public QObject {
  Q_OBJECT

 protected:
  explicit WindowTest(QByteArray settings = kChineseSettings) : settings_(std::move(settings)) {}
  // What init() does; a test's own init() calls it first.
  void start_test();

  FakeDesktop desktop_;
  // The windows' state folder ($XDG_STATE_HOME/corvane), empty at the start of each test.
  QString state_folder() const { return state_home_.filePath("corvane"); }

 private slots:
  void initTestCase();
  void init() { start_test(); }

 private:
  QByteArray settings_;
  QTemporaryDir state_home_;
};

// A window test that converts: before each test also a new work folder
// holding an empty output folder.
class BatchWindowTest : public WindowTest {
  Q_OBJECT

 protected:
  using WindowTest::WindowTest;
  // What init() does; a test's own init() calls it first.
  void start_batch_test();

  QString work_file(const QString& name) const { return work_->filePath(name); }
  // The output folder, empty at the start of each test.
  QString out() const { return work_file("out"); }
  // A copy at path of a 30-second 25 fps clip of that size, made once per run.
  bool make_long_clip(const QString& path, const QString& size);

 private slots:
  void init() { start_batch_test(); }

 private:
  QTemporaryDir clips_;
  std::unique_ptr<QTemporaryDir> work_;
};

// Runs on_late once when a batch has not ended within two minutes; in_time()
// says whether it had.
class BatchGuard {
 public:
  explicit BatchGuard(std::function<void()> on_late);
  bool in_time() const { return timer_.isActive(); }

 private:
  QTimer timer_;
};

// A fixture's path as Qt takes it.
QString fixture_path(const QString& name);

}  // namespace corvane::test
