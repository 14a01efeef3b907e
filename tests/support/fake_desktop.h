#pragma once
// Desktop services for tests, installed for the life of the object: message
// boxes are recorded, dialogs are answered from queues, nothing is opened for
// real.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_services.h"

namespace corvane::test {

class FakeDesktop final : public platform::DesktopServices {
 public:
  FakeDesktop() { platform::set_desktop_services(this); }
  ~FakeDesktop() override { platform::set_desktop_services(nullptr); }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  // Forgets what was asked and answered; stays installed.
  void clear() {
    messages.clear();
    icons.clear();
    file_answers.clear();
    file_requests.clear();
    folder_answers.clear();
    opened.clear();
    result = 42;
    beeps = 0;
    defer = false;
    pending = nullptr;
  }

  void message_box(const std::string& text, platform::MessageIcon icon) override {
    messages.push_back(text);
    icons.push_back(icon);
  }
  std::vector<std::string> open_files(const std::vector<platform::FileFilter>& filters) override {
    file_requests.push_back(filters);
    if (file_answers.empty()) return {};
    auto answer = file_answers.front();
    file_answers.pop_front();
    return answer;
  }
  std::optional<std::string> pick_folder(const std::string&) override {
    if (folder_answers.empty()) return std::nullopt;
    auto answer = folder_answers.front();
    folder_answers.pop_front();
    return answer;
  }
  // Keeps the answer back until answer() when deferring, as a real opener does.
  void open_link(const std::string& target, std::function<void(int)> done) override {
    opened.push_back(target);
    if (defer) {
      pending = std::move(done);
    } else {
      done(result);
    }
  }
  void answer(int code) { std::exchange(pending, nullptr)(code); }
  void warning_beep() override { ++beeps; }

  std::vector<std::string> messages;
  std::vector<platform::MessageIcon> icons;
  std::deque<std::vector<std::string>> file_answers;
  std::vector<std::vector<platform::FileFilter>> file_requests;
  std::deque<std::optional<std::string>> folder_answers;
  std::vector<std::string> opened;
  int result = 42;  // what every open answers
  int beeps = 0;
  bool defer = false;
  std::function<void(int)> pending;
};

}  // namespace corvane::test
