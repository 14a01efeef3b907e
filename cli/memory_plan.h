#pragma once
// What a batch's files need of memory under the options, and which of them
// cannot be converted even alone.
#include <cstdint>
#include <string>

#include "cli/options.h"
#include "engine/run/memory_estimate.h"

namespace corvane::cli {

// Bytes the conversion of picture under options needs, planned for cores processors.
int64_t conversion_memory(const PictureSize& picture, const CliOptions& options, int cores);

// Empty when picture's conversion, alone on the processors options allow,
// fits in budget bytes (or budget is unknown, below 0); else why not:
// "needs about N GiB of memory".
std::string memory_refusal(const PictureSize& picture, const CliOptions& options, int64_t budget);

}  // namespace corvane::cli
