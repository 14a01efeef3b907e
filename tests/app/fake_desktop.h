/*
 * Stands in for the desktop by logging message texts, file filters and opened targets in vectors
 * that a test reads afterwards. Dialog answers are queued beforehand and used up front first; an
 * empty queue gives an empty list or nullopt.
 */
#pragma once
// Desktop services for the window tests: messages are recorded, dialogs are
// answered from queues, nothing is opened for real.
#include <deque>
#include <string>
#include <vector>

#include "platform/desktop_services.h"

class FakeDesktop : public corvane::platform::DesktopServices {
 public:
  std::vector<std::string> messages;
  std::deque<std::vector<std::string>> file_answers;
  std::vector<std::vector<corvane::platform::FileFilter>> file_requests;
  std::deque<std::optional<std::string>> folder_answers;
  std::vector<std::string> opened;

  void message_box(const std::string& text, corvane::platform::MessageIcon) override { messages.push_back(text); }
  std::vector<std::string> open_files(const std::vector<corvane::platform::FileFilter>& filters) override {
    // Recorded before the queue is looked at, so a request with no answer waiting still leaves its
    // filters behind.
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
  int open_with_default_action(const std::string& target) override {
    opened.push_back(target);
    return 42;
  }
  void warning_beep() override {}
};
