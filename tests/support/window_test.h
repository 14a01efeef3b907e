#pragma once
// Base of the window tests: the program's folder laid out once per run, a
// fake desktop installed for the whole run, and before each test a desktop
// with nothing asked and setting.ini with exactly the given lines.
#include <QByteArray>
#include <QObject>
#include <QString>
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

 private slots:
  void initTestCase();
  void init() { start_test(); }

 private:
  QByteArray settings_;
};

// A fixture's path as Qt takes it.
QString fixture_path(const QString& name);

}  // namespace corvane::test
