/*
 * Hands out the desktop services in use, falling back to console ones while the installed pointer
 * is null, so callers have an object to call from the start.
 */
#include "platform/desktop_services.h"

#include <cstdio>

#include "platform/opener_commands.h"

namespace corvane::platform {
namespace {

class ConsoleServices final : public DesktopServices {
 public:
  void message_box(const std::string& text, MessageIcon) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::vector<std::string> open_files(const std::vector<FileFilter>&) override { return {}; }
  std::optional<std::string> pick_folder(const std::string&) override { return std::nullopt; }
  // Calls done before returning, so a caller must be ready for its callback inside the call.
  void open_link(const std::string&, std::function<void(int)> done) override { done(kOpenNoHandler); }
  void warning_beep() override {}
};

ConsoleServices console_services;
// Not owned, so it must be replaced or reset before the object it points to is destroyed.
DesktopServices* installed = nullptr;

}  // namespace

DesktopServices& desktop_services() { return installed ? *installed : console_services; }

void set_desktop_services(DesktopServices* services) { installed = services; }

}  // namespace corvane::platform
