#pragma once
// Desktop services that record the message boxes asked for; installed for
// the life of the object.
#include <string>
#include <vector>

#include "platform/desktop_services.h"

namespace corvane::testing {

class RecordingServices final : public platform::DesktopServices {
 public:
  RecordingServices() { platform::set_desktop_services(this); }
  ~RecordingServices() override { platform::set_desktop_services(nullptr); }

  void message_box(const std::string& text, platform::MessageIcon) override { messages.push_back(text); }
  std::vector<std::string> open_files(const std::vector<platform::FileFilter>&) override { return {}; }
  std::optional<std::string> pick_folder(const std::string&) override { return std::nullopt; }
  int open_with_default_action(const std::string&) override { return 42; }
  void warning_beep() override {}

  std::vector<std::string> messages;
};

}  // namespace corvane::testing
