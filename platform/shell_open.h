#pragma once
#include <string>

namespace corvane::platform {

// Opens a folder, file or address with the desktop's default action, started
// with an argument list (never through a shell). Above 32 is success; 2 when a
// local file or folder is not found; 31 when nothing handles it.
int shell_open(const std::string& target);

}  // namespace corvane::platform
