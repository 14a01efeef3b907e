/*
 * Converts text between UTF-8 and UTF-16LE and recognises an encoding by its byte-order mark. The
 * code keeps no state, and the converters treat a mark like other input, so a caller that doesn't
 * want it in the result removes it first. Both functions that read UTF-8 step through it with
 * next_code_point, so the cut counts the same units that the conversion writes.
 */
#include "platform/text_encoding.h"

#include <cstdint>

namespace corvane::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects cp to be at most 0x10FFFF and not a surrogate; neither is checked here. As an example,
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void append_utf16le_unit(std::string& out, uint16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Decodes the character at pos and moves pos past it; a malformed sequence
// yields U+FFFD and moves one byte on.
char32_t next_code_point(const std::string& s, std::size_t& pos) {
  // Plain char may be signed, so without the cast bytes from 0x80 up could compare as negative
  // numbers.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  // Smallest code point that needs this length; a lower result is an overlong form, such as C0 80
  // for zero.
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // Must come before the loop, which reads up to length - 1 bytes past the lead.
  if (pos + length > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: E2 41
      // gives U+FFFD and then "A".
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return cp;
}

}  // namespace

TextEncoding detect_encoding(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return TextEncoding::Utf8WithBom;
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) return TextEncoding::Utf16LeWithBom;
  return TextEncoding::Utf8;
}

std::string byte_order_mark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8WithBom: return "\xEF\xBB\xBF";
    case TextEncoding::Utf16LeWithBom: return "\xFF\xFE";
    case TextEncoding::Utf8: break;
  }
  return {};
}

std::string utf16le_to_utf8(const char* data, std::size_t size) {
  std::string out;
  out.reserve(size);
  const std::size_t units = size / 2;
  const auto unit_at = [&](std::size_t i) {
    return static_cast<uint16_t>(static_cast<unsigned char>(data[2 * i]) |
                                 (static_cast<unsigned char>(data[2 * i + 1]) << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const uint16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const uint16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
        append_utf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner is replaced alone; the unit after it gets its own turn.
    append_utf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : char32_t(unit));
  }
  return out;
}

std::string utf8_to_utf16le(const std::string& utf8) {
  std::string out;
  // Enough for any input: no UTF-8 byte, malformed or not, accounts for more than two output
  // bytes.
  out.reserve(utf8.size() * 2);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = next_code_point(utf8, pos);
    if (cp >= 0x10000) {
      append_utf16le_unit(out, static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      append_utf16le_unit(out, static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      append_utf16le_unit(out, static_cast<uint16_t>(cp));
    }
  }
  return out;
}

std::string cut_to_utf16_units(const std::string& utf8, std::size_t max_units) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t next = pos;
    const char32_t cp = next_code_point(utf8, next);
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    // Stops at the first character that doesn't fit, even if a narrower one follows. With
    // max_units 2, "a" and then U+1F600 would need 3 units, so only "a" is kept.
    if (units + width > max_units) break;
    units += width;
    pos = next;
  }
  return utf8.substr(0, pos);
}

}  // namespace corvane::platform
