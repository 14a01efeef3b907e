#pragma once
#include <string>

namespace corvane {

// The desktop notice at the end of a batch: pattern with %1 replaced by the
// files converted and %2 by those that failed.
std::string batch_notice(const std::string& pattern, int converted, int failed);

}  // namespace corvane
