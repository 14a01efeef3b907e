#pragma once
// Output file names of a batch: <folder><sep><base name>.mp4, made unique with
// "(n)" against existing files and the other outputs of the same batch.
#include <optional>
#include <set>
#include <string>

namespace corvane {

// The host's path separator.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Every output is an MP4 file.
inline constexpr const char* kOutputExtension = ".mp4";

// The part after the last separator (on Windows "\" first, then "/"; elsewhere
// "/"); the whole path when it has none.
std::string file_name_of(const std::string& path);

// "<folder><sep><base>.mp4" where base is the file name up to its last ".";
// nothing when the file name has no ".". No separator is removed or added
// beyond the one.
std::optional<std::string> plain_output_path(const std::string& folder, const std::string& input_path);

// The first of plain, plain with "(0)", "(1)", ... inserted before its last "."
// that names no existing file or folder and is not in taken. The file name is
// cut to the folder's name limit (at a character boundary, before "(n)" and
// the extension), and made safe for a restricted file system.
std::string unique_output_path(const std::string& plain, const std::set<std::string>& taken);

// The name unique_output_path tries as its (n+1)th: plain for n < 0, else plain
// with "(n)" inserted before its last ".", cut and made safe the same way.
std::string numbered_output_path(const std::string& plain, long n);

// stem cut at a UTF-8 character boundary so that stem + tail fits in limit bytes.
std::string fitted_name(const std::string& stem, const std::string& tail, size_t limit);

// The longest file name the folder takes, in bytes.
size_t file_name_limit(const std::string& folder);

// The name of the folder's file system where it holds fewer characters in a
// name than the host's (FAT, exFAT, NTFS); empty for every other.
std::string restricted_file_system(const std::string& folder);

// What those file systems cannot hold in a name, for messages.
inline constexpr const char* kUnheldCharacters = "\\ / : * ? \" < > |";

// name with what FAT, exFAT and NTFS cannot hold replaced by '_': the
// characters above, control characters, bytes that are not UTF-8, and a dot
// or space at the end.
std::string windows_safe_name(const std::string& name);

// True when a file, folder or link of that name exists.
bool path_exists(const std::string& path);

}  // namespace corvane
