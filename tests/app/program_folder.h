#pragma once
// The window tests run from their own folder, laid out like the program's:
// languages/ and setting.ini beside the test executable, rewritten per test.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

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

// Runs a program to its end; its standard output, or a null array when it failed.
inline QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return QByteArray();
  const QByteArray out = process.readAllStandardOutput();
  return out.isNull() ? QByteArray("") : out;
}

// A clip made by the ffmpeg program: seconds long, 320x240, stereo sound.
inline bool make_clip(const QString& path, int seconds) {
  const QString length = QString::number(seconds);
  return !run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                         "testsrc=size=320x240:rate=25:duration=" + length, "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac", "2", "-c:v",
                         "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path})
              .isNull();
}

// ffprobe's duration of a file in seconds; negative when ffprobe cannot read it.
inline double probed_duration(const QString& path) {
  const QByteArray out = run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
  bool ok = false;
  const double seconds = out.trimmed().toDouble(&ok);
  return ok ? seconds : -1;
}

// The codec names of a file's streams, as ffprobe lists them.
inline QStringList probed_codecs(const QString& path) {
  const QByteArray out =
      run("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path});
  return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

// True when ffmpeg decodes the whole file without an error.
inline bool decodes_cleanly(const QString& path) {
  QProcess process;
  process.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
  if (!process.waitForFinished(120000)) return false;
  return process.exitCode() == 0 && process.readAllStandardError().trimmed().isEmpty();
}

}  // namespace program_folder
