#pragma once
// An initialisation file held as its lines, so that setting one key changes
// that key's line and nothing else. Lines keep their bytes and line endings.
#include <optional>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace corvane::platform {

class IniDocument {
 public:
  // An empty UTF-8 document.
  IniDocument() = default;
  // The file's bytes as they are; the encoding comes from its byte-order mark.
  static IniDocument parse(const std::string& bytes);

  // The value of the first key of that name in a section of that name, with
  // surrounding spaces and one pair of enclosing double quotes removed.
  std::optional<std::string> value(const std::string& section, const std::string& key) const;

  // Rewrites the key's line, or adds the key at the end of its section, or
  // adds the section at the end of the file. False, with nothing changed, for
  // names or a value that cannot be written as one line.
  bool set(const std::string& section, const std::string& key, const std::string& value);

  // The bytes to write: byte-order mark, then every line in the file's encoding.
  std::string serialize() const;

  TextEncoding encoding() const { return encoding_; }

 private:
  struct Line {
    std::string raw;   // bytes as in the file, line ending included
    std::string text;  // UTF-8, without the line ending
  };

  std::string encode(const std::string& utf8) const;
  std::string ending_of(const Line& line) const;
  std::string line_ending() const;

  TextEncoding encoding_ = TextEncoding::Utf8;
  std::vector<Line> lines_;
};

}  // namespace corvane::platform
