#include "platform/shown_name.h"

#include <algorithm>
#include <cstdio>

namespace corvane::platform {
namespace {

bool control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// $'\n' for the common ones, $'\033' (octal) for the others.
std::string escaped(unsigned char c) {
  switch (c) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: {
      char text[8];
      std::snprintf(text, sizeof text, "\\%03o", c);
      return text;
    }
  }
}

}  // namespace

std::string shown_name(const std::string& name) {
  if (std::none_of(name.begin(), name.end(), [](char c) { return control(static_cast<unsigned char>(c)); }))
    return name;
  std::string shown;
  bool in_plain = false;    // inside '...'
  bool in_escaped = false;  // inside $'...'
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (control(c)) {
      if (in_plain) shown += '\'';
      if (!in_escaped) shown += "$'";
      in_plain = false;
      in_escaped = true;
      shown += escaped(c);
      continue;
    }
    if (in_escaped) shown += '\'';
    in_escaped = false;
    if (!in_plain) shown += '\'';
    in_plain = true;
    if (ch == '\'') {
      shown += "'\\''";
    } else {
      shown += ch;
    }
  }
  shown += '\'';
  return shown;
}

}  // namespace corvane::platform
