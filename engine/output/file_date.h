#pragma once
// An output dated like its input (as touch -r does), so that folders sorted
// by date keep the order in which the clips were made.
#include <string>

namespace corvane {

// Gives target the access and modification times of source. 0, or a
// negative errno value.
int copy_file_date(const std::string& source, const std::string& target);

}  // namespace corvane
