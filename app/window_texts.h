#pragma once
// The main window's texts, from the loaded text catalogue, and its messages.
#include <QString>
#include <string>

#include "presets/text_keys.h"

namespace corvane::window {

const std::string& text(const presets::TextKey& key);
QString qtext(const presets::TextKey& key);
// The key's text with %1 and %2 given.
QString filled(const presets::TextKey& key, const QString& first, const QString& second = QString());
// A message box with an OK button and the standard warning icon: each of
// the window's messages tells of something that did not go as asked.
void show_message(const std::string& message);

}  // namespace corvane::window
