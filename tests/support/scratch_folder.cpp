/*
 * Gives each ScratchFolder object a unique directory of its own and offers whole-file reads and
 * writes for tests. Paths travel as strings and are turned into filesystem paths as UTF-8 by the
 * helpers.
 */
#include "scratch_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corvane::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "corvane-test-XXXXXX").string();
  // mkdtemp() replaces the six X characters in place, so it needs a writable string, and pattern
  // then holds the real name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (std::getenv("KEEP_OUT")) return;
  std::error_code ignored;
  // A test may have taken away the folder's permissions; the owner needs them back to list and
  // delete what is inside. Errors go to ignored because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string ScratchFolder::folder(const std::string& name) const {
  fs::create_directories(fs::u8path(file(name)));
  return file(name);
}

std::string ScratchFolder::write(const std::string& name, const std::string& bytes) const {
  write_bytes(file(name), bytes);
  return file(name);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(fs::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error also shows in fail().
  out.close();
  return !out.fail();
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(fs::u8path(folder))) names.push_back(item.path().filename().string());
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace corvane::test
