#include "app/desktop_opens.h"

#include <QFileInfo>
#include <QWidget>

#include "app/interface_reasons.h"
#include "app/start_command.h"
#include "app/window_texts.h"
#include "platform/desktop_services.h"

namespace keys = corvane::presets::text_keys;

namespace {

// Results of the desktop's opener up to this one are failures.
constexpr int kLastOpenFailure = 32;

}  // namespace

namespace corvane {

std::string open_failure_message(const presets::TextKey& failed_key, const QString& target, int result) {
  return window::text(failed_key) + target.toStdString() + "\n" + open_failure_text(result);
}

}  // namespace corvane

void DesktopOpens::OpenFolder(const QString& folder) {
  // Told in the words Start and Browse use for the same fault.
  const corvane::FolderFault fault =
      corvane::folder_fault(folder.toStdString(), corvane::system_folder_access(), false);
  if (fault != corvane::FolderFault::None) {
    corvane::window::show_message(corvane::folder_fault_text(fault));
    return;
  }
  Open(folder, keys::kOpenFolderFailed);
}

void DesktopOpens::PlayFile(const QString& path) { Open(path, keys::kPlayFailed); }

void DesktopOpens::OpenFolderOf(const QString& path) {
  Open(QFileInfo(path).absolutePath(), keys::kOpenFolderFailed);
}

void DesktopOpens::Open(const QString& target, const corvane::presets::TextKey& failed_key) {
  // The opener answers later; the window may be gone by then.
  corvane::platform::desktop_services().open_link(
      target.toStdString(), [window = window_, target, &failed_key](int result) {
        if (!window || result > kLastOpenFailure) return;
        corvane::window::show_message(corvane::open_failure_message(failed_key, target, result));
      });
}
