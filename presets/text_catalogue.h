#pragma once
// The interface texts of the language in use, one string per language-file
// key, loaded once when the main window starts. A language file edited while
// the program runs takes effect at the next start.
#include <map>
#include <string>
#include <utility>

#include "presets/text_keys.h"

namespace corvane::presets {

class TextCatalogue {
 public:
  // Reads every key of text_keys::kAll from language_file (a missing file or
  // key leaves that key's fallback, mostly empty). Replaces what an earlier load held.
  void load(const std::string& language_file);

  // The loaded text; empty for a key not loaded or unknown.
  const std::string& text(const std::string& section, const std::string& key) const;
  const std::string& text(const TextKey& key) const { return text(key.section, key.key); }

 private:
  // Keyed by upper-cased section and lower-cased key, as names match regardless of case.
  std::map<std::pair<std::string, std::string>, std::string> texts_;
};

// The process-wide catalogue.
TextCatalogue& text_catalogue();

}  // namespace corvane::presets
