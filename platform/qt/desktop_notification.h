#pragma once
// A short notice in the desktop's notification area, where the desktop offers
// one (the freedesktop notification service on the session bus).
#include <string>

namespace corvane::platform {

// False when no notification service answers; nothing is shown then.
bool notify_desktop(const std::string& title, const std::string& text);

}  // namespace corvane::platform
