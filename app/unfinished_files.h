#pragma once
// What a stopped batch leaves undone, one line per file, for a program that
// ends on a stop signal with nobody left to read its windows.
#include <string>
#include <vector>

#include "engine/run/job_record.h"

namespace corvane {

// For each entry of the ended batch that was not converted and did not fail:
// "<input>: stopped, the output is cut short: <output>" for the one that was
// under way, "<input>: not converted" for those never begun. Names are
// quoted as corvane-cli quotes them.
std::vector<std::string> unfinished_file_lines(const JobRecord& job);

}  // namespace corvane
