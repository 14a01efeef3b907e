#include "cli/json_object.h"

#include <cmath>
#include <cstdio>

namespace corvane::cli {
namespace {

// Length of the valid UTF-8 sequence at text[at], or 0.
size_t utf8_length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  unsigned code = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool valid_utf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = utf8_length(text, at);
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
      const size_t length = utf8_length(text, at);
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
  return add((std::string(name) + "_bytes").c_str(), hex);
}

}  // namespace corvane::cli
