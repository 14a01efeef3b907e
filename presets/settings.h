#pragma once
// setting.ini and the language file: where they are (settings_location.h) and
// the settings the windows read and write. Every call reads or writes the file
// afresh; settings_file defaults to settings_path() (tests pass their own).
#include <string>

#include "presets/output_presets.h"
#include "presets/text_keys.h"

namespace corvane::presets {

// The settings file in use: beside the executable, or the user's own.
std::string settings_path();

// How many writes of this process to a settings file have failed so far.
int failed_settings_writes();

// LANGUAGE key file, as it stands (default empty).
std::string language_file_name(const std::string& settings_file = settings_path());

// languages folder + separator + language_file_name(). With no name set, or a
// file that cannot be read, the file of the system locale's language
// (locale_language_file) in that folder, or English.ini when that file is
// not there.
std::string language_path(const std::string& settings_file = settings_path());

// The language file of a locale name's language (any case, any country):
// Chinese.ini for zh, Japanese.ini for ja, Korean.ini for ko, German.ini for
// de, French.ini for fr, Spanish.ini for es, Russian.ini for ru,
// BrazilianPortuguese.ini for pt; English.ini for every other.
std::string locale_language_file(const std::string& locale);

// One text read afresh from a language file, for the windows that read their
// texts each time they open; the key's fallback when the file has none.
std::string read_language_text(const TextKey& key, const std::string& language_file = language_path());

// PATH key name: the output folder (default empty).
std::string read_output_folder(const std::string& settings_file = settings_path());
// Written by Browse after the folder passed its write test. False when the
// settings file could not be written (the choice is then not kept).
bool write_output_folder(const std::string& folder, const std::string& settings_file = settings_path());

// DIR key open: true exactly when the text is "1"; absent counts as "1".
bool read_open_folder_when_done(const std::string& settings_file = settings_path());
// Writes "1" or "0".
bool write_open_folder_when_done(bool open, const std::string& settings_file = settings_path());

// JOIN key alltracks: every sound track and the text subtitles, not only the
// main ones; true exactly when the text is "1" (absent counts as "0").
bool read_all_tracks(const std::string& settings_file = settings_path());
// Writes "1" or "0"; the window writes it when it closes.
bool write_all_tracks(bool all, const std::string& settings_file = settings_path());

// JOIN key skipdone: leave out files an earlier batch converted already at the
// same settings; true exactly when the text is "1" (absent counts as "0").
bool read_skip_done(const std::string& settings_file = settings_path());
// Writes "1" or "0"; the window writes it when it closes.
bool write_skip_done(bool skip, const std::string& settings_file = settings_path());

// JOIN key keepdate: outputs dated like their inputs; only "0" turns it off.
bool read_keep_file_date(const std::string& settings_file = settings_path());

// JOIN key (see preset_settings_key): a preset list's saved index. Missing or
// not a number reads 0; a saved negative index reads back as that number,
// which selects nothing.
int read_preset_index(const char* join_key, const std::string& settings_file = settings_path());
// Writes the index as decimal text (-1 for a list without a selection).
bool write_preset_index(const char* join_key, int index, const std::string& settings_file = settings_path());

// The entry to select in a list at start-up: its saved index when that names an
// entry of the list, else -1 (the list shows no selection).
int read_preset_selection(PresetList list, const std::string& settings_file = settings_path());
// Writes the list's current selection (-1 for none) under its JOIN key.
bool write_preset_selection(PresetList list, int index, const std::string& settings_file = settings_path());

}  // namespace corvane::presets
