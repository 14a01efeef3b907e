#pragma once
// File names as the terminal shows them: a name holding control characters
// (a newline, an escape) is quoted the way ls quotes it, so that it stays on
// its line and cannot move the cursor.
#include <string>

namespace corvane::platform {

// name itself when it has no control characters; else 'a'$'\n''b.mp4'.
std::string shown_name(const std::string& name);

}  // namespace corvane::platform
