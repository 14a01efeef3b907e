/*
 * Works out file names and output paths from path strings; only path_exists, and
 * unique_output_path through it, looks at the disk. A name found free there is not reserved.
 */
#include "engine/output_names.h"

#include <filesystem>
#include <system_error>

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
  // Only the last extension is replaced: "a.b.mkv" becomes "a.b.mp4". A name without a dot gives
  // no path.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return folder + kPathSeparator + name.substr(0, dot) + ".mp4";
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  const auto type = std::filesystem::symlink_status(std::filesystem::u8path(path), ec).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

std::string unique_output_path(const std::string& plain, const std::set<std::string>& taken) {
  auto free = [&](const std::string& candidate) {
    return taken.count(candidate) == 0 && !path_exists(candidate);
  };
  if (free(plain)) return plain;
  const size_t dot = plain.rfind('.');
  const std::string stem = dot == std::string::npos ? plain : plain.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : plain.substr(dot);
  // Numbering starts at 0: "film.mp4", then "film(0).mp4", then "film(1).mp4".
  for (unsigned long n = 0;; ++n) {
    std::string candidate = stem + "(" + std::to_string(n) + ")" + ext;
    if (free(candidate)) return candidate;
  }
}

}  // namespace corvane
