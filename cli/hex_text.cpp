/*
 * Turns each byte into two lowercase hex digits and back, so that from_hex(to_hex(s)) gives s
 * again, NUL bytes included.
 */
#include "cli/hex_text.h"

#include <cctype>
#include <cstdio>

namespace corvane::cli {

std::string to_hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (const unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  // A digit left without a partner is dropped: "4a6" gives the single byte 0x4a.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      break;
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace corvane::cli
