/*
 * Prepares the state each window test starts from. Languages and the state folder variable are set
 * once, while settings, desktop records and the work folder are renewed per test.
 */
#include "window_test.h"

#include <QDir>
#include <QFile>

#include "support/clips.h"
#include "support/program_folder.h"

namespace corvane::test {

// No test reads or leaves a batch state in the user's own state folder.
void WindowTest::initTestCase() {
  program_folder::install_languages();
  qputenv("XDG_STATE_HOME", state_home_.path().toUtf8());
}

void WindowTest::start_test() {
  desktop_.clear();
  QDir(state_folder()).removeRecursively();
  program_folder::write_settings(settings_);
}

void BatchWindowTest::start_batch_test() {
  start_test();
  work_ = std::make_unique<QTemporaryDir>();
  QDir(work_->path()).mkdir("out");
}

bool BatchWindowTest::make_long_clip(const QString& path, const QString& size) {
  // One clip is kept per size. QFile::copy does not overwrite, so the result is false when path
  // already exists.
  const QString made = clips_.filePath("long_" + size + ".mp4");
  if (!QFile::exists(made) && !make_clip(made.toStdString(), 30, size.toStdString(), 25)) return false;
  return QFile::copy(made, path);
}

BatchGuard::BatchGuard(std::function<void()> on_late) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [on_late = std::move(on_late)] {
    qWarning("the batch did not end in time");
    on_late();
  });
  // A single-shot timer turns inactive when it fires, which is what in_time() reads; firing needs
  // a running event loop.
  timer_.start(120000);
}

QString fixture_path(const QString& name) { return QString::fromStdString(fixture(name.toStdString())); }

}  // namespace corvane::test
