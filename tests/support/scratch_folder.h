#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends (kept when KEEP_OUT is set, to look at).
#include <string>
#include <vector>

namespace corvane::test {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Makes the folder name (and those above it) and returns its full path.
  std::string folder(const std::string& name) const;
  // Writes bytes to name and returns its full path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// A file's bytes; empty when it cannot be read. Paths are UTF-8.
std::string read_bytes(const std::string& path);
// Replaces a file's bytes (makes it when it is not there); false when that fails.
bool write_bytes(const std::string& path, const std::string& bytes);
// Names of what a folder holds, sorted; throws when it cannot be read.
std::vector<std::string> names_in(const std::string& folder);

}  // namespace corvane::test
