#pragma once
// A temporary output that outlives a kill: written in whole fragments so that
// a later run can continue it, and named from its input and output so that
// the later run finds it again.
#include <string>

namespace corvane {

// The resumable temporary for the output final_path of input_path, in
// final_path's folder: ".corvane-resume-<16 hex digits>.part".
std::string resumable_part_path(const std::string& final_path, const std::string& input_path);

}  // namespace corvane
