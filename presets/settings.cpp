/*
 * Reads and writes the settings file and picks the language file, going back to the ini file on
 * each call instead of caching values. The writers turn switches and indices into text and share
 * one file-local helper, which counts failures for failed_settings_writes. The language file is
 * sought by stored name, then by system locale, then as English; read_language_text falls back
 * again for a single key.
 */
#include "presets/settings.h"

#include <atomic>
#include <cctype>
#include <utility>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "presets/settings_location.h"

namespace corvane::presets {
namespace {

using platform::ini_read_int;
using platform::ini_read_string;
using platform::join_path;

std::atomic<int> failed_writes{0};

constexpr const char* kEnglishFile = "English.ini";

// The language file for each language code of a locale; English for the others.
constexpr std::pair<const char*, const char*> kLocaleLanguageFiles[] = {
    {"zh", "Chinese.ini"}, {"ja", "Japanese.ini"}, {"ko", "Korean.ini"},  {"de", "German.ini"},
    {"fr", "French.ini"},  {"es", "Spanish.ini"},  {"ru", "Russian.ini"}, {"pt", "BrazilianPortuguese.ini"},
};

// Stands in for platform::ini_write_string, which the using declarations above leave out: the
// unqualified calls below land here, so their failures are counted.
bool ini_write_string(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  const bool written = platform::ini_write_string(path, section, key, value);
  if (!written) ++failed_writes;
  return written;
}

}  // namespace

std::string settings_path() { return settings_location().settings_file; }

int failed_settings_writes() { return failed_writes; }

std::string language_file_name(const std::string& settings_file) {
  return ini_read_string(settings_file, "LANGUAGE", "file", "");
}

// "pt_BR.UTF-8" is cut to "pt" and gives BrazilianPortuguese.ini; "C" or an empty name matches no
// code and gives English.ini.
std::string locale_language_file(const std::string& locale) {
  // The language part of "ll_CC.codeset@modifier" (or "ll-CC").
  std::string language;
  for (const char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    // std::tolower is undefined for a negative char, hence the unsigned cast.
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& [code, file] : kLocaleLanguageFiles)
    if (language == code) return file;
  return kEnglishFile;
}

// settings_file supplies only the stored name; the folder comes from settings_location() even when
// a caller passes its own settings file. English.ini, the last resort, is returned without a check
// that it can be read.
std::string language_path(const std::string& settings_file) {
  const std::string& folder = settings_location().languages_folder;
  const std::string name = language_file_name(settings_file);
  if (!name.empty()) {
    const std::string named = join_path(folder, name);
    if (platform::ini_file_usable(named)) return named;
  }
  const std::string picked = join_path(folder, locale_language_file(platform::system_locale_name()));
  // A languages folder without the locale's file still has English.
  return platform::ini_file_usable(picked) ? picked : join_path(folder, kEnglishFile);
}

std::string read_language_text(const TextKey& key, const std::string& language_file) {
  // An empty value counts as a missing key, so a language file cannot blank a text that has a
  // fallback.
  const std::string text = ini_read_string(language_file, key.section, key.key, "");
  return text.empty() ? key.fallback : text;
}

std::string read_output_folder(const std::string& settings_file) {
  // The folder is kept whole: a long one cut short would name another.
  return ini_read_string(settings_file, "PATH", "name", "", platform::kIniMaxPathChars);
}

bool write_output_folder(const std::string& folder, const std::string& settings_file) {
  return ini_write_string(settings_file, "PATH", "name", folder);
}

bool read_open_folder_when_done(const std::string& settings_file) {
  return ini_read_string(settings_file, "DIR", "open", "1") == "1";
}

bool write_open_folder_when_done(bool open, const std::string& settings_file) {
  return ini_write_string(settings_file, "DIR", "open", open ? "1" : "0");
}

bool read_all_tracks(const std::string& settings_file) {
  return ini_read_string(settings_file, "JOIN", "alltracks", "0") == "1";
}

bool write_all_tracks(bool all, const std::string& settings_file) {
  return ini_write_string(settings_file, "JOIN", "alltracks", all ? "1" : "0");
}

bool read_skip_done(const std::string& settings_file) {
  return ini_read_string(settings_file, "JOIN", "skipdone", "0") == "1";
}

bool write_skip_done(bool skip, const std::string& settings_file) {
  return ini_write_string(settings_file, "JOIN", "skipdone", skip ? "1" : "0");
}

bool read_keep_file_date(const std::string& settings_file) {
  // Compares with "0" where the other switches compare with "1": a stray text such as "yes" leaves
  // this one on but reads as off for those.
  return ini_read_string(settings_file, "JOIN", "keepdate", "1") != "0";
}

int read_preset_index(const char* join_key, const std::string& settings_file) {
  return ini_read_int(settings_file, "JOIN", join_key, 0);
}

bool write_preset_index(const char* join_key, int index, const std::string& settings_file) {
  return ini_write_string(settings_file, "JOIN", join_key, std::to_string(index));
}

int read_preset_selection(PresetList list, const std::string& settings_file) {
  const int index = read_preset_index(preset_settings_key(list), settings_file);
  // In a list of five, a saved 5 or -1 gives -1. A missing key reads 0 and so selects the first
  // entry.
  return (index >= 0 && index < preset_count(list)) ? index : -1;
}

bool write_preset_selection(PresetList list, int index, const std::string& settings_file) {
  return write_preset_index(preset_settings_key(list), index, settings_file);
}

}  // namespace corvane::presets
