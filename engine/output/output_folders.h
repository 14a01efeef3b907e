#pragma once
// The subfolders that keep a source folder's tree under the output folder:
// which one an input's output goes in, and making it without ever passing
// through a link.
#include <string>

namespace corvane {

// The path of input_path's folder inside root, the folder it was added from:
// "2019/June" for root "in" and "in/2019/June/clip.mp4"; empty when the input
// lies in root itself or is not under it.
std::string tree_subfolder(const std::string& root, const std::string& input_path);

// What keeps a subfolder from being made.
enum class FolderBlock {
  None,
  File,    // a file of that name is in the way
  Link,    // a link of that name is in the way; links are not followed
  System,  // the system refused (error says why)
};

struct FolderMade {
  FolderBlock block = FolderBlock::None;
  int error = 0;        // errno, for System
  std::string blocked;  // the path that could not be a folder
  bool made() const { return block == FolderBlock::None; }
};

// Makes folder/sub ("2019/June") one level at a time, each inside the one
// before it and never through a link; a level that exists as a folder is
// kept. New folders get the mode the user's umask gives.
FolderMade make_subfolders(const std::string& folder, const std::string& sub);

// The nearest of path and the folders above it that exists ("out" for
// "out/2019/June" when only out exists); path itself when it exists.
std::string nearest_existing_folder(const std::string& path);

}  // namespace corvane
