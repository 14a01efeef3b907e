/*
 * Derives output file names and fits them to what the target folder can hold. unique_output_path
 * asks numbered_output_path for one candidate after another; that splits the plain path, replaces
 * unheld characters on a restricted file system and trims the stem to the name limit. Nothing is
 * created here, so a name is known to be free only at the moment it was checked.
 */
#include "engine/output/output_names.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/text_encoding.h"

namespace corvane {

std::string file_name_of(const std::string& path) {
  // A backslash separates folders only where it is the host's separator; on
  // other hosts it is an ordinary character of a file name.
  size_t cut = kPathSeparator == '\\' ? path.rfind('\\') : std::string::npos;
  if (cut == std::string::npos) cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::optional<std::string> plain_output_path(const std::string& folder, const std::string& input_path) {
  const std::string name = file_name_of(input_path);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  // Only the last extension is replaced: "clip.tar.mov" becomes "clip.tar.mp4".
  return folder + kPathSeparator + name.substr(0, dot) + kOutputExtension;
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, so a dangling link still occupies its name. A status that cannot
  // be read comes back as none and counts as absent.
  const auto type = std::filesystem::symlink_status(std::filesystem::u8path(path), ec).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

std::string fitted_name(const std::string& stem, const std::string& tail, size_t limit) {
  if (stem.size() + tail.size() <= limit) return stem + tail;
  // With limit 255 and tail "(0).mp4" (7 bytes) the stem is cut at 248, then moved back while that
  // byte continues a UTF-8 character. A tail longer than the limit is still returned whole, with
  // no stem.
  size_t cut = limit > tail.size() ? limit - tail.size() : 0;
  while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;  // inside a character
  return stem.substr(0, cut) + tail;
}

size_t file_name_limit(const std::string& folder) {
  constexpr size_t kCommonLimit = 255;
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 both on failure and when there is no fixed limit; either way the common
  // limit applies.
  return limit > 0 ? static_cast<size_t>(limit) : kCommonLimit;
}

std::string restricted_file_system(const std::string& folder) {
  // statfs's f_type of each (linux/magic.h; ntfs3 has its own).
  constexpr long kFat = 0x4d44, kExfat = 0x2011BAB0, kNtfs = 0x5346544e, kNtfs3 = 0x7366746e;
  struct statfs info {};
  // A folder that cannot be queried is treated as unrestricted.
  if (::statfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return {};
  switch (static_cast<long>(info.f_type)) {
    case kFat: return "FAT";
    case kExfat: return "exFAT";
    case kNtfs:
    case kNtfs3: return "NTFS";
    default: return {};
  }
}

std::string windows_safe_name(const std::string& name) {
  std::string safe = name;
  for (size_t at = 0; at < safe.size();) {
    // Their names are UTF-16 on the disk: a byte of no UTF-8 character has none.
    const size_t length = platform::utf8_sequence_length(safe, at);
    char& c = safe[at];
    // The control character test must come before strchr, which would also match a zero byte. Each
    // bad byte becomes one '_', so the length stays the same.
    if (length == 0 || static_cast<unsigned char>(c) < 0x20 || (length == 1 && std::strchr("\\/:*?\"<>|", c))) c = '_';
    at += length ? length : 1;
  }
  for (size_t end = safe.size(); end > 0 && (safe[end - 1] == '.' || safe[end - 1] == ' '); --end) safe[end - 1] = '_';
  return safe;
}

std::string numbered_output_path(const std::string& plain, long n) {
  const std::string folder = plain.substr(0, plain.size() - file_name_of(plain).size());
  const std::string name =
      restricted_file_system(folder).empty() ? file_name_of(plain) : windows_safe_name(file_name_of(plain));
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  const std::string number = n < 0 ? std::string() : "(" + std::to_string(n) + ")";
  // Number and extension go in as the tail, so trimming shortens only the stem: "out/clip.mp4"
  // with n = 0 gives "out/clip(0).mp4".
  return folder + fitted_name(stem, number + ext, file_name_limit(folder));
}

std::string unique_output_path(const std::string& plain, const std::set<std::string>& taken) {
  for (long n = -1;; ++n) {
    std::string candidate = numbered_output_path(plain, n);
    if (taken.count(candidate) == 0 && !path_exists(candidate)) return candidate;
  }
}

}  // namespace corvane
