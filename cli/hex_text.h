#pragma once
// Text written as hex digits, two a byte, for lines between this program's
// processes: a file name or a reason may hold a line end or a tab.
#include <string>

namespace corvane::cli {

std::string to_hex(const std::string& bytes);
// Stops at the first pair that is not hex.
std::string from_hex(const std::string& hex);

}  // namespace corvane::cli
