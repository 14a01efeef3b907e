#include "presets/settings.h"

#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace corvane::presets {
namespace {

using platform::ini_read_int;
using platform::ini_read_string;
using platform::ini_write_string;
using platform::join_path;

}  // namespace

std::string settings_path() { return join_path(platform::executable_folder(), "setting.ini"); }

std::string language_file_name() { return ini_read_string(settings_path(), "LANGUAGE", "file", ""); }

std::string language_path() {
  return join_path(join_path(platform::executable_folder(), "languages"), language_file_name());
}

std::string read_language_text(const TextKey& key) {
  return ini_read_string(language_path(), key.section, key.key, "");
}

std::string read_output_folder() { return ini_read_string(settings_path(), "PATH", "name", ""); }

bool write_output_folder(const std::string& folder) {
  return ini_write_string(settings_path(), "PATH", "name", folder);
}

bool read_open_folder_when_done() { return ini_read_string(settings_path(), "DIR", "open", "1") == "1"; }

bool write_open_folder_when_done(bool open) {
  return ini_write_string(settings_path(), "DIR", "open", open ? "1" : "0");
}

int read_preset_index(const char* join_key) { return ini_read_int(settings_path(), "JOIN", join_key, 0); }

bool write_preset_index(const char* join_key, int index) {
  return ini_write_string(settings_path(), "JOIN", join_key, std::to_string(index));
}

}  // namespace corvane::presets
