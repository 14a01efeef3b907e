#pragma once
// What the program asks of the desktop: message boxes, file and folder
// pickers, opening a folder or address, the warning beep. Windows use the
// installed services; tests install their own to see and answer the requests.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

enum class MessageIcon { None, Warning };

// One entry of an open-file dialog's filter: its name and its patterns
// ("*.mp4;*.mkv"); patterns match regardless of case.
struct FileFilter {
  std::string name;
  std::string patterns;
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;

  // A message box with one OK button; returns when it is closed.
  virtual void message_box(const std::string& text, MessageIcon icon = MessageIcon::None) = 0;
  // Multi-select open-file dialog; empty when cancelled. The first filter is in effect.
  virtual std::vector<std::string> open_files(const std::vector<FileFilter>& filters) = 0;
  // Folder picker; nothing when cancelled.
  virtual std::optional<std::string> pick_folder(const std::string& title) = 0;
  // Opens a folder, file or address with the desktop's default action and
  // calls done with the result once the opener has told whether it worked:
  // above 32 is success; otherwise a code such as 2 (not found) or 31 (no
  // handler). Services that can wait without blocking the interface return
  // at once; others call done before returning.
  virtual void open_link(const std::string& target, std::function<void(int)> done) = 0;
  virtual void warning_beep() = 0;
  // The caption message boxes carry from now on; services without captions ignore it.
  virtual void set_message_title(const std::string& title) { (void)title; }
};

// The services in use: the installed ones, or console ones that print messages
// to standard error, answer no dialog and have no desktop to open anything with.
DesktopServices& desktop_services();

// Installs services (nullptr restores the console ones). Not owned.
void set_desktop_services(DesktopServices* services);

}  // namespace corvane::platform
