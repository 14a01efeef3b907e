#pragma once
// The window tests run from their own folder, laid out like the program's:
// languages/ and setting.ini beside the test executable, rewritten per test.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace program_folder {

inline QString folder() { return QCoreApplication::applicationDirPath(); }
inline QString settings_file() { return folder() + "/setting.ini"; }

// Copies the language files beside the executable.
inline void install_languages() {
  QDir(folder()).mkpath("languages");
  const QDir source(QStringLiteral(CORVANE_SOURCE_DIR) + "/languages");
  for (const QString& name : source.entryList({"*.ini"}, QDir::Files)) {
    QFile::remove(folder() + "/languages/" + name);
    QFile::copy(source.filePath(name), folder() + "/languages/" + name);
  }
}

// setting.ini with exactly these lines.
inline void write_settings(const QByteArray& text) {
  QFile file(settings_file());
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(text);
}

inline QByteArray read_settings() {
  QFile file(settings_file());
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

}  // namespace program_folder
