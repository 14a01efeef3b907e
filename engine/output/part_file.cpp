/*
 * Names a resumable temporary, builds its head and seal boxes, and reads them back to find how
 * much of the file is whole. Both boxes carry a magic line followed by key=value lines, written by
 * part_head_box and part_seal_box and read by parse_head and parse_seal, so a key changed on one
 * side must change on the other. scan_part ties the reading together: it accepts the head first,
 * then checks seal after seal against the bytes each one covers.
 */
#include "engine/output/part_file.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/output/mp4_boxes.h"
#include "engine/output/output_claim.h"

extern "C" {
#include <libavutil/crc.h>
}

namespace corvane {

namespace {

// The newline belongs to the magic: without it, version 1 would also match a text that starts with
// version 10.
constexpr char kHeadMagic[] = "corvane-part 1\n";
constexpr char kSealMagic[] = "corvane-seal 1\n";
constexpr uint64_t kLongestTextBox = 1 << 20;
constexpr size_t kCrcChunk = 1 << 20;

// FNV-1a, 64 bits: a stable name across runs and machines.
uint64_t name_hash(const std::string& a, const std::string& b) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](const std::string& text) {
    for (const unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    hash ^= 0xff;  // keeps ("ab", "c") apart from ("a", "bc")
    hash *= 1099511628211ull;
  };
  mix(a);
  mix(b);
  return hash;
}

std::vector<unsigned char> free_box(const std::string& text) {
  std::vector<unsigned char> box(kBoxHead + text.size());
  // The size written counts the box head as well as the text.
  write_be32(box.data(), static_cast<uint32_t>(box.size()));
  std::copy_n("free", 4, box.begin() + 4);
  std::copy(text.begin(), text.end(), box.begin() + kBoxHead);
  return box;
}

// A box we wrote: a plain size, and a text no longer than we write.
std::optional<BoxHead> read_our_box(int fd, uint64_t at, uint64_t file_size) {
  const std::optional<BoxHead> box = read_box_head(fd, at, file_size);
  if (!box || box->to_end) return std::nullopt;
  return box;
}

bool read_text_box(int fd, const BoxHead& box, std::string& text) {
  // Checked before the resize, so a damaged size field cannot demand a huge buffer.
  if (box.body_size() > kLongestTextBox) return false;
  text.resize(box.body_size());
  return read_exactly(fd, box.body, text.data(), text.size());
}

// CRC-32 of the bytes from `from` up to but not including `to`, read in chunks with the running
// value carried over; 2.5 MiB takes three reads. An empty range gives 0 with ok true, and a failed
// read also returns 0, so the caller must look at ok. The starting value and final inversion must
// match those used when the part is written.
uint32_t crc_of(int fd, uint64_t from, uint64_t to, bool& ok) {
  const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
  std::vector<unsigned char> buffer(kCrcChunk);
  uint32_t crc = 0xFFFFFFFFu;
  ok = true;
  for (uint64_t at = from; at < to;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(kCrcChunk, to - at));
    if (!read_exactly(fd, at, buffer.data(), size)) {
      ok = false;
      return 0;
    }
    crc = av_crc(table, crc, buffer.data(), size);
    at += size;
  }
  return crc ^ 0xFFFFFFFFu;
}

bool parse_int(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  // Trailing characters make it fail: "12x" is refused, though value has been set to 12 by then.
  return *end == '\0';
}

bool parse_seal(const std::string& text, PartSeal& seal) {
  if (text.rfind(kSealMagic, 0) != 0) return false;
  // sizeof counts the terminating zero, hence the 1 taken off to land just after the magic.
  std::istringstream lines(text.substr(sizeof kSealMagic - 1));
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    int64_t number = 0;
    if (key == "stream") {
      PartStreamEnd end;
      // "5000,4800,12" reads as end 5000, last pts 4800 and 12 packets. Streams carry no index, so
      // their order in the text is their identity.
      if (std::sscanf(value.c_str(), "%" SCNd64 ",%" SCNd64 ",%" SCNd64, &end.end, &end.last_pts, &end.packets) != 3)
        return false;
      seal.streams.push_back(end);
      continue;
    }
    if (!parse_int(value, number)) return false;
    if (key == "fragment") seal.fragment = number;
    if (key == "bytes") seal.bytes = static_cast<uint64_t>(number);
    // Written as an unsigned decimal up to 4294967295, which is why it is parsed in 64 bits before
    // narrowing.
    if (key == "crc") seal.crc = static_cast<uint32_t>(number);
    if (key == "next_video") seal.next_video = number;
  }
  return true;
}

bool parse_head(const std::string& text, PartIdentity& identity) {
  if (text.rfind(kHeadMagic, 0) != 0) return false;
  std::istringstream lines(text.substr(sizeof kHeadMagic - 1));
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = line.substr(0, eq);
    std::string value;
    // Only the first '=' splits the line, so a path or settings text may contain more of them.
    if (!unescaped_line(line.substr(eq + 1), value)) return false;
    int64_t number = 0;
    if (key == "input") identity.input_path = value;
    if (key == "settings") identity.settings = value;
    // A malformed number does not fail the head; the size then stays at -1, which no real input
    // has, and the identity comparison fails.
    if (key == "size" && parse_int(value, number)) identity.input_size = number;
    if (key == "mtime" && parse_int(value, number)) identity.input_mtime_ns = number;
  }
  return true;
}

}  // namespace

std::string resumable_part_path(const std::string& final_path, const std::string& input_path) {
  // Sixteen hex digits for the 64-bit hash, plus the terminating zero.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, name_hash(final_path, input_path));
  std::string folder = folder_of(final_path);
  if (folder == ".") folder.clear();
  return folder + ".corvane-resume-" + digits + ".part";
}

std::string escaped_line(const std::string& text) {
  std::string line;
  for (const unsigned char c : text) {
    // '%' is escaped too, or unescaping would be ambiguous: "50%" followed by a newline becomes
    // "50%25%0A". Bytes from 0x80 up pass unchanged, which keeps UTF-8 readable.
    if (c < 0x20 || c == 0x7f || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      line += code;
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
}

bool unescaped_line(const std::string& line, std::string& text) {
  text.clear();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      text += line[i];
      continue;
    }
    // Both digits must be there: "ab%4" has its '%' at 2 and a length of 4, so it is refused.
    if (i + 2 >= line.size()) return false;
    char* end = nullptr;
    const std::string hex = line.substr(i + 1, 2);
    const long value = std::strtol(hex.c_str(), &end, 16);
    if (*end != '\0') return false;
    text += static_cast<char>(value);
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return true;
}

std::vector<unsigned char> part_head_box(const PartIdentity& identity) {
  std::string text = kHeadMagic;
  text += "input=" + escaped_line(identity.input_path) + "\n";
  text += "size=" + std::to_string(identity.input_size) + "\n";
  text += "mtime=" + std::to_string(identity.input_mtime_ns) + "\n";
  text += "settings=" + escaped_line(identity.settings) + "\n";
  return free_box(text);
}

std::vector<unsigned char> part_seal_box(const PartSeal& seal) {
  std::string text = kSealMagic;
  text += "fragment=" + std::to_string(seal.fragment) + "\n";
  text += "bytes=" + std::to_string(seal.bytes) + "\n";
  text += "crc=" + std::to_string(seal.crc) + "\n";
  text += "next_video=" + std::to_string(seal.next_video) + "\n";
  for (const PartStreamEnd& end : seal.streams) {
    // An unset stamp is written as the decimal value of INT64_MIN and reads back as the same
    // marker.
    text += "stream=" + std::to_string(end.end) + "," + std::to_string(end.last_pts) + "," +
            std::to_string(end.packets) + "\n";
  }
  return free_box(text);
}

PartScan scan_part(int fd) {
  PartScan scan;
  // This leaves the descriptor's offset at the end of the file, so a caller that writes next must
  // position it itself.
  const off_t size_at = ::lseek(fd, 0, SEEK_END);
  if (size_at <= 0) return scan;
  const uint64_t file_size = static_cast<uint64_t>(size_at);
  std::string text;
  const std::optional<BoxHead> first = read_our_box(fd, 0, file_size);
  if (!first || !has_type(*first, "free") || !read_text_box(fd, *first, text) || !parse_head(text, scan.identity)) {
    return scan;
  }
  scan.has_head = true;
  scan.head_end = first->size;
  uint64_t region = first->size;  // where the bytes the next seal covers begin
  for (std::optional<BoxHead> box = read_our_box(fd, region, file_size); box;
       box = read_our_box(fd, box->end(), file_size)) {
    const uint64_t at = box->at;
    // Any other box, such as the muxer's header, a moof or an mdat, is stepped over while region
    // stays put, so its bytes count towards the next seal.
    if (!has_type(*box, "free") || !read_text_box(fd, *box, text) || text.rfind(kSealMagic, 0) != 0) continue;
    PartSeal seal;
    bool read = false;
    // With region at 200 and a seal at 5000, the seal must state 4800 bytes. That cheap test comes
    // before the CRC, which rereads the whole region. The first mismatch ends the scan, even if
    // later seals are whole.
    if (!parse_seal(text, seal) || seal.bytes != at - region || crc_of(fd, region, at, read) != seal.crc || !read)
      break;
    // Moves only after every check has passed, so a torn tail always lies beyond kept_end and
    // last_seal describes exactly what lies before it.
    scan.kept_end = box->end();
    scan.last_seal = seal;
    // The next region begins after the seal, so no CRC covers a seal's own bytes.
    region = box->end();
  }
  return scan;
}

}  // namespace corvane
