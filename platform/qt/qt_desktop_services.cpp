#include "platform/qt/qt_desktop_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/shell_open.h"

namespace corvane::platform {

QString qt_name_filter(const FileFilter& filter) {
  QStringList patterns = QString::fromStdString(filter.patterns).split(';', Qt::SkipEmptyParts);
  for (QString& pattern : patterns) pattern = pattern.trimmed();
  return QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
}

QStringList qt_name_filters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) list << qt_name_filter(filter);
  return list;
}

void QtDesktopServices::message_box(const std::string& text, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                  QApplication::applicationDisplayName(), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

std::vector<std::string> QtDesktopServices::open_files(const std::vector<FileFilter>& filters) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Qt's own dialog matches the patterns regardless of case (.MP4 as .mp4);
  // the desktops' native dialogs do not all do so.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  const QStringList names = qt_name_filters(filters);
  dialog.setNameFilters(names);
  if (!names.isEmpty()) dialog.selectNameFilter(names.first());
  std::vector<std::string> paths;
  if (dialog.exec() != QDialog::Accepted) return paths;
  for (const QString& path : dialog.selectedFiles()) paths.push_back(QDir::toNativeSeparators(path).toStdString());
  return paths;
}

std::optional<std::string> QtDesktopServices::pick_folder(const std::string& title) {
  const QString folder = QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title), QDir::homePath(),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(folder).toStdString();
}

int QtDesktopServices::open_with_default_action(const std::string& target) { return shell_open(target); }

void QtDesktopServices::warning_beep() { QApplication::beep(); }

}  // namespace corvane::platform
