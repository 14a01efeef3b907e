/*
 * Answers the folder checks from the real file system, calling stat directly for a path's kind and
 * the platform layer for the write test and sizes.
 */
#include <sys/stat.h>

#include <cerrno>

#include "app/start_command.h"
#include "platform/file_system.h"

namespace corvane {
namespace {

class SystemFolderAccess final : public FolderAccess {
 public:
  PathKind kind(const std::string& path) override {
    // stat follows symbolic links: a link to a folder counts as a folder, a dangling one as
    // Nothing.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
    switch (errno) {
      case ENAMETOOLONG: return PathKind::TooLong;
      // Something is there, but this user may not look: the write test tells.
      case EACCES: return PathKind::Folder;
      default: return PathKind::Nothing;
    }
  }
  bool write_test(const std::string& folder) override { return platform::scratch_write_test(folder); }
  uint64_t file_size(const std::string& path) override { return platform::file_size(path).value_or(0); }
  std::optional<uint64_t> free_bytes(const std::string& folder) override {
    return platform::free_bytes(folder);
  }
  uint64_t volume(const std::string& folder) override {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_dev) : 0;
  }
};

}  // namespace

FolderAccess& system_folder_access() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static SystemFolderAccess access;
  return access;
}

}  // namespace corvane
