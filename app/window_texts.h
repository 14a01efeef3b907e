#pragma once
// The main window's texts, from the loaded text catalogue, and its messages.
#include <QString>
#include <QWidget>
#include <string>

#include "presets/text_keys.h"

namespace corvane::window {

const std::string& text(const presets::TextKey& key);
QString qtext(const presets::TextKey& key);
// The key's text with %1 and %2 given.
QString filled(const presets::TextKey& key, const QString& first, const QString& second = QString());
// Makes window at least as wide as its caption needs in the frame's bold
// face, beside the frame's icon and buttons, so the caption is not cut.
void fit_caption(QWidget& window);
// A message box with an OK button and the standard warning icon: each of
// the window's messages tells of something that did not go as asked.
void show_message(const std::string& message);

}  // namespace corvane::window
