#include "platform/ini_document.h"

#include <string_view>

namespace corvane::platform {
namespace {

enum class LineKind { Other, Section, Key };

// Both views point into the text given to parse_line, so they are valid only while that string
// lives unchanged.
struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed, quotes still on
};

constexpr std::string_view kBlanks = " \t\v\f\r";

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

// Folds A to Z only and ignores the locale, so the bytes of non-ASCII UTF-8 letters pass unchanged
// and have to match exactly.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// "[name]" is a section; "name=value" a key; comments (";" or "#"), blank
// lines, a "[" without "]" and text without "=" are neither.
ParsedLine parse_line(std::string_view text) {
  ParsedLine parsed;
  const std::string_view line = trim(text);
  if (line.empty() || line.front() == ';' || line.front() == '#') return parsed;
  if (line.front() == '[') {
    const auto close = line.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = LineKind::Section;
    // For "[ab]" close is 3, so the name is the two characters from index 1; whatever follows the
    // bracket is ignored.
    parsed.name = trim(line.substr(1, close - 1));
    return parsed;
  }
  // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.kind = LineKind::Key;
  parsed.name = trim(line.substr(0, equals));
  parsed.value = trim(line.substr(equals + 1));
  return parsed;
}

std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A value that would not read back as written is put in quotes.
std::string quoted_if_needed(const std::string& value) {
  if (value.empty()) return value;
  const bool edge_blank = kBlanks.find(value.front()) != std::string_view::npos ||
                          kBlanks.find(value.back()) != std::string_view::npos;
  // A value that already has enclosing quotes gets a second pair, because unquote takes one pair
  // off on reading and the value's own quotes must survive.
  const bool looks_quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  return (edge_blank || looks_quoted) ? "\"" + value + "\"" : value;
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Where the line starting at unit index start ends, past its ending: "\r\n",
// "\n" or a lone "\r" (old Mac files), in units of unit_size bytes.
std::size_t line_end(const std::string& bytes, std::size_t start, std::size_t unit_size) {
  const auto unit_is = [&](std::size_t i, char c) { return bytes[i] == c && (unit_size == 1 || bytes[i + 1] == '\0'); };
  for (std::size_t i = start; i + unit_size <= bytes.size(); i += unit_size) {
    if (unit_is(i, '\n')) return i + unit_size;
    if (unit_is(i, '\r')) {
      const std::size_t next = i + unit_size;
      return next + unit_size <= bytes.size() && unit_is(next, '\n') ? next + unit_size : next;
    }
  }
  return bytes.size();
}

}  // namespace

IniDocument IniDocument::parse(const std::string& bytes) {
  IniDocument doc;
  doc.encoding_ = detect_encoding(bytes);
  const bool wide = doc.encoding_ == TextEncoding::Utf16LeWithBom;
  for (std::size_t start = byte_order_mark(doc.encoding_).size(); start < bytes.size();) {
    const std::size_t end = line_end(bytes, start, wide ? 2 : 1);
    Line line{bytes.substr(start, end - start), {}};
    line.text = wide ? utf16le_to_utf8(line.raw.data(), line.raw.size()) : line.raw;
    while (!line.text.empty() && (line.text.back() == '\n' || line.text.back() == '\r')) line.text.pop_back();
    doc.lines_.push_back(std::move(line));
    start = end;
  }
  return doc;
}

std::optional<std::string> IniDocument::value(const std::string& section, const std::string& key) const {
  bool in_section = false;
  for (const Line& line : lines_) {
    const ParsedLine parsed = parse_line(line.text);
    if (parsed.kind == LineKind::Section) {
      // Each header switches matching on or off, so keys above the first section are never found
      // and a later section of the same name is searched too.
      in_section = same_name(parsed.name, section);
    } else if (in_section && parsed.kind == LineKind::Key && same_name(parsed.name, key)) {
      return std::string(unquote(parsed.value));
    }
  }
  return std::nullopt;
}

bool IniDocument::set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string_view section_name = trim(section);
  const std::string_view key_name = trim(key);
  // All checks come before the first change to lines_, so false leaves the document intact. The
  // refused characters would make the new line parse differently: key "a=b" would read back as
  // "a", and ";a" as a comment.
  if (section_name.empty() || key_name.empty() || has_line_break(section) || has_line_break(key) ||
      has_line_break(value) || section_name.find(']') != std::string_view::npos ||
      key_name.find('=') != std::string_view::npos || key_name.front() == '[' ||
      key_name.front() == ';' || key_name.front() == '#') {
    return false;
  }
  const std::string value_text = quoted_if_needed(value);

  bool in_section = false;
  int sections_seen = 0;  // matching sections so far; a new key goes into the first
  std::size_t insert_at = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = parse_line(lines_[i].text);
    if (parsed.kind == LineKind::Section) {
      in_section = same_name(parsed.name, section_name);
      if (in_section && ++sections_seen == 1) insert_at = i + 1;
    } else if (in_section && parsed.kind == LineKind::Key) {
      if (same_name(parsed.name, key_name)) {
        // Keep the name as the file spells it and the line's own ending.
        const std::string text = std::string(parsed.name) + "=" + value_text;
        // text is a copy made beforehand because parsed.name views the string that this assignment
        // replaces.
        lines_[i] = {encode(text + ending_of(lines_[i])), text};
        return true;
      }
      // Moves past each key of the first matching section, so a new key lands after the last one
      // and ahead of trailing blank lines: with the lines "[a]", "x=1", "" and "[b]", insert_at
      // ends at 2.
      if (sections_seen == 1) insert_at = i + 1;
    }
  }

  const std::string eol = line_ending();
  // The line before a new one must end.
  const auto end_line_before = [&](std::size_t index) {
    // Without this, adding "y=2" after a last line "x=1" that has no ending would give "x=1y=2".
    // Index 0 has no line before it.
    if (index > 0 && ending_of(lines_[index - 1]).empty()) lines_[index - 1].raw += encode(eol);
  };
  const std::string key_text = std::string(key_name) + "=" + value_text;
  if (sections_seen > 0) {
    end_line_before(insert_at);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), {encode(key_text + eol), key_text});
    return true;
  }
  end_line_before(lines_.size());
  const std::string header = "[" + std::string(section_name) + "]";
  lines_.push_back({encode(header + eol), header});
  lines_.push_back({encode(key_text + eol), key_text});
  return true;
}

std::string IniDocument::serialize() const {
  std::string out = byte_order_mark(encoding_);
  for (const Line& line : lines_) out += line.raw;
  return out;
}

std::string IniDocument::encode(const std::string& utf8) const {
  return encoding_ == TextEncoding::Utf16LeWithBom ? utf8_to_utf16le(utf8) : utf8;
}

// The line's own ending: "\r\n", "\n", "\r" or none.
std::string IniDocument::ending_of(const Line& line) const {
  const std::string lf = encode("\n");
  const std::string crlf = encode("\r\n");
  const std::string& raw = line.raw;
  const auto ends_with = [&](const std::string& tail) {
    return raw.size() >= tail.size() && raw.compare(raw.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (ends_with(crlf)) return "\r\n";
  if (ends_with(lf)) return "\n";
  if (ends_with(encode("\r"))) return "\r";
  return {};
}

// The ending the file already uses; the host's own for a file without one.
std::string IniDocument::line_ending() const {
  for (const Line& line : lines_) {
    std::string ending = ending_of(line);
    if (!ending.empty()) return ending;
  }
#ifdef _WIN32
  return "\r\n";
#else
  return "\n";
#endif
}

}  // namespace corvane::platform
