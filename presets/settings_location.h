#pragma once
// Where setting.ini and the language files are. A program folder that holds
// its own settings (a build tree or a portable folder) keeps them there; an
// installed program (bin/ beside share/corvane/) keeps each user's settings
// in $XDG_CONFIG_HOME/corvane/setting.ini, made from the installed default.
#include <string>

namespace corvane::presets {

struct SettingsLocation {
  std::string settings_file;     // read and written
  std::string languages_folder;  // holds the language files
  std::string default_settings;  // copied to settings_file when that is missing; empty for none
};

struct UserFolders {
  std::string xdg_config_home;  // $XDG_CONFIG_HOME, used only when absolute
  std::string home;             // $HOME
};

// Decides from what lies in and beside executable_folder; changes nothing.
// data_folder is the installed share/corvane/ folder.
SettingsLocation locate_settings(const std::string& executable_folder, const std::string& data_folder,
                                 const UserFolders& user);

// Creates the settings file's folder and copies the default into it when the
// file is missing. False when it could not (the writes will then fail too).
bool prepare_settings_file(const SettingsLocation& location);

// The running program's location, decided and prepared on first use.
const SettingsLocation& settings_location();

}  // namespace corvane::presets
