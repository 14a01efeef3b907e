#pragma once
#include <string>

namespace corvane {

// The desktop notice at the end of a batch: how many files converted, how many failed.
std::string batch_notice(int converted, int failed);

}  // namespace corvane
