#pragma once
// What the main window hands to the desktop: a folder to the file manager, a
// file to its default player. The opener answers later; a failure is told
// then, unless the window is gone.
#include <QPointer>
#include <QString>
#include <string>

#include "presets/text_keys.h"

class QWidget;

namespace corvane {

// "Cannot open the folder /x" and why (the opener's result), on the next line.
std::string open_failure_message(const presets::TextKey& failed_key, const QString& target, int result);

}  // namespace corvane

class DesktopOpens {
 public:
  // Failures are told while window lives.
  explicit DesktopOpens(QWidget& window) : window_(&window) {}

  // The folder as typed; an empty, missing or too long one, or a file, is
  // told instead.
  void OpenFolder(const QString& folder);
  void PlayFile(const QString& path);
  void OpenFolderOf(const QString& path);

 private:
  // Opens target with the desktop's default action; a failure is told as
  // failed_key's text, target and why.
  void Open(const QString& target, const corvane::presets::TextKey& failed_key);

  QPointer<QWidget> window_;
};
