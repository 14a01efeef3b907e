#include "platform/shell_open.h"

namespace corvane::platform {

int shell_open(const std::string&) { return 31; }  // placeholder

}  // namespace corvane::platform
