/*
 * Decides which folder holds the settings and languages, then makes the settings file ready to
 * write. locate_settings only looks at the disk and fills a SettingsLocation;
 * prepare_settings_file acts on that result by making folders and copying the default.
 * settings_location runs both in that order, once per process, and hands the same answer to every
 * caller.
 */
#include "presets/settings_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_system.h"

namespace corvane::presets {
namespace {

using platform::join_path;

constexpr const char* kSettingsName = "setting.ini";
constexpr const char* kLanguagesName = "languages";

// stat follows symbolic links, so a link to a folder counts; a path that is missing or cannot be
// reached gives false.
bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty string.
std::string parent_of(const std::string& path) {
  const auto cut = path.find_last_of('/');
  if (cut == std::string::npos) return {};
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

// Every missing folder of path, made private to the user as XDG asks.
bool make_folders(const std::string& path) {
  // Ends the recursion: an empty parent means a path relative to the current folder.
  if (path.empty() || is_folder(path)) return true;
  if (!make_folders(parent_of(path))) return false;
  // Another process may make the folder between the check and mkdir; that counts as success, a
  // plain file of that name does not.
  return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && is_folder(path));
}

std::string user_settings_file(const UserFolders& user) {
  std::string config = user.xdg_config_home;
  if (config.empty() || config[0] != '/') {
    // Empty means no usable user folder; locate_settings then falls back to the program folder.
    if (user.home.empty()) return {};
    config = join_path(user.home, ".config");
  }
  return join_path(join_path(config, "corvane"), kSettingsName);
}

std::string environment(const char* name) {
  // Building a std::string from a null pointer is undefined, so an unset variable reads as empty.
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

SettingsLocation locate_settings(const std::string& executable_folder, const std::string& data_folder,
                                 const UserFolders& user) {
  const std::string own_settings = join_path(executable_folder, kSettingsName);
  const std::string own_languages = join_path(executable_folder, kLanguagesName);
  const bool has_settings = platform::file_exists(own_settings);

  SettingsLocation location;
  // The program folder wins when it has languages, and also when neither folder does.
  location.languages_folder = is_folder(own_languages) || !is_folder(join_path(data_folder, kLanguagesName))
                                  ? own_languages
                                  : join_path(data_folder, kLanguagesName);
  // A program folder keeps its settings when it holds them, or holds its
  // languages and could take a settings file beside them.
  const bool portable = has_settings ? writable(own_settings)
                                     : is_folder(own_languages) && writable(executable_folder);
  const std::string user_file = portable ? std::string() : user_settings_file(user);
  if (user_file.empty()) {
    location.settings_file = own_settings;
    return location;
  }
  location.settings_file = user_file;
  const std::string installed_default = join_path(data_folder, kSettingsName);
  // Settings beside the program that cannot be written still serve as the user's starting copy,
  // ahead of the installed default.
  if (has_settings)
    location.default_settings = own_settings;
  else if (platform::file_exists(installed_default))
    location.default_settings = installed_default;
  return location;
}

bool prepare_settings_file(const SettingsLocation& location) {
  if (platform::file_exists(location.settings_file)) return true;
  if (!make_folders(parent_of(location.settings_file))) return false;
  if (location.default_settings.empty()) return true;  // the first write creates it
  std::error_code error;
  // A file that appeared since the check above is kept, not overwritten.
  std::filesystem::copy_file(location.default_settings, location.settings_file,
                             std::filesystem::copy_options::skip_existing, error);
  if (error) return false;
  ::chmod(location.settings_file.c_str(), 0644);  // not the read-only mode of the installed copy
  return true;
}

const SettingsLocation& settings_location() {
  static const SettingsLocation location = [] {
    const std::string folder = platform::executable_folder();
    SettingsLocation found = locate_settings(folder, join_path(folder, CORVANE_DATA_FROM_BIN),
                                             {environment("XDG_CONFIG_HOME"), environment("HOME")});
    prepare_settings_file(found);
    return found;
  }();
  return location;
}

}  // namespace corvane::presets
