#pragma once
// An output is written under a temporary name beside its final one and takes
// the final name only when it is whole, so a name never holds half a file and
// an existing file is never written over.
//
// The folder is held open from the temporary's creation to its end, and every
// name in it is taken relative to it: a folder renamed meanwhile still gets
// its file. The temporary is locked while it is written, so that a run can
// tell the temporaries of live processes from those a killed one left.
#include <string>

namespace corvane {

// Creates a new, empty, locked temporary file in final_path's folder; its
// name goes to temp_path. 0 or a negative error.
int create_temp_output(const std::string& final_path, std::string& temp_path);

// Gives the finished temporary file the final name: final_path when it is
// still free, else the next free "(n)" name, which final_path then becomes.
// A name someone else made in the meantime is never replaced. 0 or a
// negative error (the temporary is then still there, for remove_temp_output).
int claim_output(const std::string& temp_path, std::string& final_path);

// A name that reaches the temporary being written also after its folder was
// renamed (through the descriptor held open for it); temp_path itself when
// it is not the one held.
std::string reachable_temp_path(const std::string& temp_path);

// Removes the temporary file (nothing when the name is empty); where the
// folder no longer lets it go, its content at least goes.
void remove_temp_output(const std::string& temp_path);

// Removes the temporary file being written, if any. Safe to call from a
// signal handler, for a program that is about to end at once.
void remove_unfinished_output();

// Removes the ".corvane-….part" files in folder that no live process holds
// (a run killed before it could clean up) and that belong to this process's
// user; links are never followed. Returns how many went.
int remove_stale_temporaries(const std::string& folder);

// The folder part of path with its last separator ("out/" for "out/a.mp4");
// "." for a bare file name.
std::string folder_of(const std::string& path);

// True for a name of the temporaries' pattern.
bool temporary_name(const std::string& name);

// For tests: called with each name just before it is taken.
void set_claim_hook(void (*hook)(const std::string& name));

}  // namespace corvane
