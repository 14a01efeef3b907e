/*
 * Builds a JSON object as text, each add call appending one field to body_ and returning the
 * object so that calls can be chained. body_ holds the opening brace but no closing one; text()
 * adds that to a copy, so fields may still follow. Names are not checked for repeats.
 */
#include "cli/json_object.h"

#include <cmath>
#include <cstdio>

#include "platform/text_encoding.h"

namespace corvane::cli {

using platform::utf8_sequence_length;

bool valid_utf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8_sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string json_quoted(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      const size_t length = utf8_sequence_length(text, at);
      // A length of 0 marks a byte that begins no valid sequence. It alone is replaced and passed
      // over, so reading resumes at the very next byte and good text after it is kept.
      out += length ? text.substr(at, length) : "\xEF\xBF\xBD";
      at += length ? length : 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++at;
  }
  return out + "\"";
}

void JsonObject::begin_field(const char* name) {
  // body_ starts as "{", so a size above 1 means that a field is already there and needs a comma
  // after it.
  if (body_.size() > 1) body_ += ',';
  body_ += json_quoted(name) + ':';
}

JsonObject& JsonObject::add(const char* name, const std::string& text) {
  begin_field(name);
  body_ += json_quoted(text);
  return *this;
}

JsonObject& JsonObject::add(const char* name, int64_t number) {
  begin_field(name);
  body_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::add(const char* name, double number, int decimals) {
  begin_field(name);
  // JSON has no way to write infinity or NaN as a number, and printf's words for them would make
  // the object unreadable.
  if (!std::isfinite(number)) {
    body_ += "null";
    return *this;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, number);
  body_ += text;
  return *this;
}

JsonObject& JsonObject::add(const char* name, bool flag) {
  begin_field(name);
  body_ += flag ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::add(const char* name, const std::vector<JsonObject>& objects) {
  begin_field(name);
  body_ += '[';
  for (size_t i = 0; i < objects.size(); ++i) body_ += (i ? "," : "") + objects[i].text();
  body_ += ']';
  return *this;
}

JsonObject& JsonObject::add_path(const char* name, const std::string& path) {
  add(name, path);
  if (valid_utf8(path)) return *this;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : path) hex += {kDigits[c >> 4], kDigits[c & 0xF]};
  // The bytes are written in full because the replaced characters in the first field cannot be
  // turned back: byte e9 becomes the digits "e9" here.
  return add((std::string(name) + "_bytes").c_str(), hex);
}

}  // namespace corvane::cli
