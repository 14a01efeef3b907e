#include "platform/qt/qt_desktop_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

#include "platform/qt/link_opener.h"

namespace corvane::platform {
namespace {

// Room a window frame takes beside its caption: icon, buttons, margins.
constexpr int kCaptionFrameRoom = 160;

}  // namespace

QString qt_name_filter(const FileFilter& filter) {
  QStringList patterns = QString::fromStdString(filter.patterns).split(';', Qt::SkipEmptyParts);
  for (QString& pattern : patterns) {
    pattern = pattern.trimmed();
    // "*.*" means every file, those without a dot in their name too.
    if (pattern == "*.*") pattern = "*";
  }
  return QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
}

QStringList qt_name_filters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) list << qt_name_filter(filter);
  return list;
}

void QtDesktopServices::message_box(const std::string& text, MessageIcon icon) {
  const QString title = message_title_.isEmpty() ? QApplication::applicationName() : message_title_;
  QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
  // A box narrower than its caption shows the caption cut short: widen it by
  // the caption's length plus the frame's icon and buttons.
  QFont caption_font = box.font();
  caption_font.setBold(true);
  const int caption_width = QFontMetrics(caption_font).horizontalAdvance(title) + kCaptionFrameRoom;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(caption_width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
  }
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
  if (!files_folder_.isEmpty()) dialog.setDirectory(files_folder_);
  std::vector<std::string> paths;
  if (dialog.exec() != QDialog::Accepted) return paths;
  files_folder_ = dialog.directory().absolutePath();
  for (const QString& path : dialog.selectedFiles()) paths.push_back(QDir::toNativeSeparators(path).toStdString());
  return paths;
}

std::optional<std::string> QtDesktopServices::pick_folder(const std::string& title) {
  const QString start = picked_folder_.isEmpty() ? QDir::homePath() : picked_folder_;
  const QString folder =
      QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title), start, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  picked_folder_ = folder;
  return QDir::toNativeSeparators(folder).toStdString();
}

void QtDesktopServices::open_link(const std::string& target, std::function<void(int)> done) {
  open_link_async(target, std::move(done));
}

void QtDesktopServices::warning_beep() { QApplication::beep(); }

void QtDesktopServices::set_message_title(const std::string& title) { message_title_ = QString::fromStdString(title); }

}  // namespace corvane::platform
