/*
 * Looks up the window's texts in the shared catalogue, fills their placeholders, and fits captions
 * and shows warnings.
 */
#include "app/window_texts.h"

#include <QFontMetrics>
#include <algorithm>

#include "platform/desktop_services.h"
#include "presets/text_catalogue.h"

namespace corvane::window {

namespace {
// The frame's icon and its three buttons beside the caption.
constexpr int kCaptionFrameRoom = 160;
}  // namespace

const std::string& text(const presets::TextKey& key) { return presets::text_catalogue().text(key); }

QString qtext(const presets::TextKey& key) { return QString::fromStdString(text(key)); }

// Each occurrence of %1 and %2 is replaced; with second left out, %2 is simply removed.
QString filled(const presets::TextKey& key, const QString& first, const QString& second) {
  QString result = qtext(key);
  return result.replace("%1", first).replace("%2", second);
}

void fit_caption(QWidget& window) {
  QFont caption = window.font();
  caption.setBold(true);
  const int needed = QFontMetrics(caption).horizontalAdvance(window.windowTitle()) + kCaptionFrameRoom;
  // Only raises the minimum: a caption 300 wide needs 460, so a minimum of 400 becomes 460 and one
  // of 500 stays.
  window.setMinimumWidth(std::max(window.minimumWidth(), needed));
}

void show_message(const std::string& message) {
  platform::desktop_services().message_box(message, platform::MessageIcon::Warning);
}

}  // namespace corvane::window
