#pragma once
// An output is written under a temporary name beside its final one and takes
// the final name only when it is whole, so a name never holds half a file and
// an existing file is never written over.
#include <string>

namespace corvane {

// Creates a new, empty temporary file in final_path's folder; its name goes
// to temp_path. 0 or a negative error.
int create_temp_output(const std::string& final_path, std::string& temp_path);

// Gives the finished temporary file the final name: final_path when it is
// still free, else the next free "(n)" name, which final_path then becomes.
// Each name is taken by an exclusive create, so one made by someone else in
// the meantime is never replaced. 0 or a negative error.
int claim_output(const std::string& temp_path, std::string& final_path);

// Removes the temporary file (nothing when the name is empty).
void remove_temp_output(const std::string& temp_path);

// Removes the temporary file being written, if any. Safe to call from a
// signal handler, for a program that is about to end at once.
void remove_unfinished_output();

// For tests: called with each name just before it is taken.
void set_claim_hook(void (*hook)(const std::string& name));

}  // namespace corvane
