#pragma once
// The text encodings an initialisation file may use, and the conversions
// between UTF-8 and UTF-16LE. Malformed input becomes U+FFFD, never an error.
#include <cstddef>
#include <string>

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

}  // namespace corvane::platform
