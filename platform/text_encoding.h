#pragma once
// The text encodings an initialisation file may use, and the conversions
// between UTF-8 and UTF-16LE. Malformed input becomes U+FFFD, never an error.
#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::platform {

enum class TextEncoding { Utf8, Utf8WithBom, Utf16LeWithBom };

// Told by the byte-order mark at the start; plain UTF-8 without one.
TextEncoding detect_encoding(const std::string& bytes);

// Bytes of the byte-order mark that starts a file in this encoding.
std::string byte_order_mark(TextEncoding encoding);

// UTF-16LE code units (size in bytes; an odd last byte is dropped) as UTF-8.
std::string utf16le_to_utf8(const char* data, std::size_t size);

// UTF-8 as UTF-16LE bytes.
std::string utf8_to_utf16le(const std::string& utf8);

// The longest start of utf8 that fits in max_units UTF-16 code units without
// splitting a character (a malformed byte counts as one unit).
std::string cut_to_utf16_units(const std::string& utf8, std::size_t max_units);

// Bytes of the well-formed UTF-8 character at text[at] (1 to 4), or 0 where
// none starts. Here in the header, so that the engine uses it too.
inline std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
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
  unsigned code = lead & (0x3Fu >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace corvane::platform
