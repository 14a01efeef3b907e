#include "engine/output/part_file.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "engine/output/output_claim.h"

namespace corvane {

namespace {

// FNV-1a, 64 bits: a stable name across runs and machines.
uint64_t name_hash(const std::string& a, const std::string& b) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](const std::string& text) {
    for (const unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    hash ^= 0xff;  // keeps ("ab", "c") apart from ("a", "bc")
    hash *= 1099511628211ull;
  };
  mix(a);
  mix(b);
  return hash;
}

}  // namespace

std::string resumable_part_path(const std::string& final_path, const std::string& input_path) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, name_hash(final_path, input_path));
  std::string folder = folder_of(final_path);
  if (folder == ".") folder.clear();
  return folder + ".corvane-resume-" + digits + ".part";
}

}  // namespace corvane
