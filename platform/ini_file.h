#pragma once
// Initialisation files ([section] lines and key=value lines), read and written
// the way the desktop's own initialisation-file functions do it:
// - section and key names match regardless of case; spaces around names and
//   values are ignored; a value in matching double quotes loses them;
// - a missing file, section or key gives the fallback, never an error;
// - a write changes only its own line, keeps every other line (comments and
//   blank lines included) in its order, and replaces the file atomically;
// - UTF-8 with or without a byte-order mark and UTF-16LE with its mark are
//   read; a write keeps the file's encoding, a new file is UTF-8.
// All strings are UTF-8.
#include <cstddef>
#include <string>

namespace corvane::platform {

// A read string is cut to this many characters (a 1000-character buffer).
inline constexpr std::size_t kIniMaxValueChars = 999;
// A path is read whole up to the longest path the system takes.
inline constexpr std::size_t kIniMaxPathChars = 4096;

// No real settings or language file comes near this size; a larger file, or
// anything but a regular file, counts as missing (one line on standard error
// says so). Such a file is never replaced by a write either.
inline constexpr std::size_t kIniMaxFileBytes = 1024 * 1024;

// True when path is a regular file of at most kIniMaxFileBytes that can be read.
bool ini_file_usable(const std::string& path);

// The value of key in section, cut to max_chars characters; fallback when the
// file, the section or the key is missing.
std::string ini_read_string(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& fallback, std::size_t max_chars = kIniMaxValueChars);

// The value read as a decimal integer (kLeadingInteger of integer_text.h):
// leading white space and a sign are allowed, digits are read up to the first
// non-digit ("12abc" is 12, "abc" is 0), clamped to int's range; fallback when
// the key is missing or empty.
int ini_read_int(const std::string& path, const std::string& section, const std::string& key,
                 int fallback = 0);

// Sets key in section to value, creating the file, the section or the key as
// needed. False when the file could not be written; the old file is then
// left as it was.
bool ini_write_string(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value);

}  // namespace corvane::platform
