#pragma once
// Every file in a folder and its subfolders, for adding a whole folder: one
// pass over the folders' entries, nothing opened or probed on the way.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace corvane::platform {

// Names in the order people count them: runs of digits compared as numbers
// (clip2 before clip10), letters without regard to case; the bytes decide a tie.
bool natural_less(const std::string& a, const std::string& b);

// What a walk may be told and tells while it runs; both may be left out.
struct WalkControl {
  const std::atomic<bool>* cancel = nullptr;  // set: the walk ends soon, with what it found so far
  std::atomic<size_t>* found = nullptr;       // raised with every file found
};

// Every regular file under folder, each as folder + "/" + its path inside it,
// in natural order of their paths (a folder's entries sorted among
// themselves, each subfolder's files in its place). Hidden files and folders
// (a name starting with '.') are left out; a link to a folder is not
// followed, a link to a regular file is taken as one. A subfolder that cannot
// be read is passed over. Safe on any thread.
std::vector<std::string> walk_folder(const std::string& folder, WalkControl control = {});

}  // namespace corvane::platform
