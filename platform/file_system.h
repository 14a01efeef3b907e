#pragma once
// File-system questions the windows ask: where the program is, whether a path
// exists, how big a file is, how much room a volume has, and whether a folder
// can take a new file.
#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

namespace corvane::platform {

// Name of the scratch file created and deleted by scratch_write_test.
inline constexpr const char* kScratchFileName = "jlewhqlhqwenqfwk.mp4";

// The folder of the running executable, without a trailing separator.
std::string executable_folder();

// True when a file or folder of that name exists.
bool file_exists(const std::string& path);

// Size in bytes of a file; nothing when it cannot be read.
std::optional<uint64_t> file_size(const std::string& path);

// Bytes of the volume that holds folder that this user may still fill (the
// blocks kept for the administrator left out); nothing when they cannot be read.
std::optional<uint64_t> free_bytes(const std::string& folder);

// The locale the user's messages are in ("zh_CN.UTF-8"): LC_ALL, LC_MESSAGES
// or LANG, the first one set; empty when none is.
std::string system_locale_name();

// Opens, or creates, folder + separator + kScratchFileName for writing, then
// closes it and deletes it if it was created here (a file of that name that
// was already there is left alone). False when it cannot be opened or created.
bool scratch_write_test(const std::string& folder);

// Writes bytes to a new file beside path, flushes it to the disk and renames
// it over path, so a reader (also after a crash or a power loss) sees either
// the old file or the whole new one. The new file gets mode, or 0644 when
// none is given. False when any step fails (path is then unchanged).
bool write_file_atomically(const std::string& path, const std::string& bytes, std::optional<mode_t> mode = {});

// folder + the host's separator + name; no separator is removed.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace corvane::platform
