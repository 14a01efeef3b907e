/*
 * Resets the fake desktop and setting.ini before each test, because both outlast a test and would
 * carry its changes over.
 */
#include "window_test.h"

#include "support/clips.h"
#include "support/program_folder.h"

namespace corvane::test {

void WindowTest::initTestCase() { program_folder::install_languages(); }

void WindowTest::start_test() {
  desktop_.clear();
  program_folder::write_settings(settings_);
}

QString fixture_path(const QString& name) { return QString::fromStdString(fixture(name.toStdString())); }

}  // namespace corvane::test
