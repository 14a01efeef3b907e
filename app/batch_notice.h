#pragma once
// The words that say how a batch ended: the desktop notice and the line
// under the list.
#include <string>
#include <vector>

namespace corvane {

// The desktop notice at the end of a batch: pattern with %1 replaced by the
// files converted and %2 by those that failed.
std::string batch_notice(const std::string& pattern, int converted, int failed);

// The line under the list: pattern with %1 done, %2 failed and %3 stopped;
// when files failed, a space and failed_pattern with %1 their names.
std::string batch_summary(const std::string& pattern, const std::string& failed_pattern, int done, int failed,
                          int stopped, const std::vector<std::string>& failed_names);

// With files left out as already converted: text, a space and pattern with %1
// their count; text alone when there were none.
std::string with_skipped_count(const std::string& text, const std::string& pattern, int skipped);

}  // namespace corvane
