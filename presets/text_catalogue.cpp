/*
 * Holds the texts in a map filled by load and read by text; both pass names through catalogue_key,
 * so lookups ignore ASCII case.
 */
#include "presets/text_catalogue.h"

#include <cctype>

#include "presets/settings.h"

namespace corvane::presets {
namespace {

// ("jiemian", "YWJ") becomes ("JIEMIAN", "ywj"). The unsigned char casts matter: a negative char
// is undefined input for toupper and tolower.
std::pair<std::string, std::string> catalogue_key(const std::string& section, const std::string& key) {
  std::pair<std::string, std::string> result{section, key};
  for (char& c : result.first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : result.second) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

void TextCatalogue::load(const std::string& language_file) {
  texts_.clear();
  for (const TextKey& key : text_keys::kAll) {
    texts_[catalogue_key(key.section, key.key)] = read_language_text(key, language_file);
  }
}

const std::string& TextCatalogue::text(const std::string& section, const std::string& key) const {
  // Static, so the reference returned for an unknown key stays valid.
  static const std::string empty;
  const auto found = texts_.find(catalogue_key(section, key));
  return found == texts_.end() ? empty : found->second;
}

TextCatalogue& text_catalogue() {
  static TextCatalogue catalogue;
  return catalogue;
}

}  // namespace corvane::presets
