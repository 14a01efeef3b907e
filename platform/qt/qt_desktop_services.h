#pragma once
// The desktop services of the windowed program: Qt message boxes, file and
// folder dialogs (each starts in the folder it was last left in), the
// desktop's default action and the system beep.
#include <QString>
#include <QStringList>

#include "platform/desktop_services.h"

namespace corvane::platform {

class QtDesktopServices final : public DesktopServices {
 public:
  void message_box(const std::string& text, MessageIcon icon = MessageIcon::None) override;
  std::vector<std::string> open_files(const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_folder(const std::string& title) override;
  void open_link(const std::string& target, std::function<void(int)> done) override;
  void warning_beep() override;
  void set_message_title(const std::string& title) override;

 private:
  QString message_title_;
  QString files_folder_;
  QString picked_folder_;
};

// "name (*.mp4 *.mkv)" for a Qt file dialog from "*.mp4;*.mkv"; "*.*" becomes "*".
QString qt_name_filter(const FileFilter& filter);

// The file dialog's filter list for filters, in their order.
QStringList qt_name_filters(const std::vector<FileFilter>& filters);

}  // namespace corvane::platform
