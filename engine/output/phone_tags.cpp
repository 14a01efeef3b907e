#include "engine/output/phone_tags.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {
namespace {

constexpr size_t kBoxHead = 8;            // 32-bit size, then the type
constexpr uint16_t kUndetermined = 0x55C4;  // "und", packed as QuickTime packs languages
constexpr size_t kLongestText = 0xFFFF;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint32_t read_be32(const unsigned char* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

void write_be32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

bool is_type(const unsigned char* head, const char* type) {
  return head[4] == static_cast<unsigned char>(type[0]) && head[5] == static_cast<unsigned char>(type[1]) &&
         head[6] == static_cast<unsigned char>(type[2]) && head[7] == static_cast<unsigned char>(type[3]);
}

// A QuickTime user-data text box: its size and type, the text's length and
// language, the text.
void append_text_box(std::vector<unsigned char>& boxes, const char* type, const char* text) {
  std::string value(text);
  if (value.size() > kLongestText) value.resize(kLongestText);
  const size_t start = boxes.size();
  boxes.resize(start + kBoxHead + 4);
  write_be32(&boxes[start], static_cast<uint32_t>(kBoxHead + 4 + value.size()));
  for (int i = 0; i < 4; ++i) boxes[start + 4 + i] = static_cast<unsigned char>(type[i]);
  boxes[start + 8] = static_cast<unsigned char>(value.size() >> 8);
  boxes[start + 9] = static_cast<unsigned char>(value.size());
  boxes[start + 10] = static_cast<unsigned char>(kUndetermined >> 8);
  boxes[start + 11] = static_cast<unsigned char>(kUndetermined & 0xFF);
  boxes.insert(boxes.end(), value.begin(), value.end());
}

// Where the last top-level box starts and how long it is, if every box
// before it has a plain 32-bit size.
bool find_last_box(std::FILE* file, long file_size, long& offset, long& size) {
  long at = 0;
  unsigned char head[kBoxHead];
  while (at < file_size) {
    if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(head, 1, kBoxHead, file) != kBoxHead) return false;
    const uint32_t box_size = read_be32(head);
    if (box_size < kBoxHead || box_size > static_cast<uint64_t>(file_size - at)) return false;
    offset = at;
    size = static_cast<long>(box_size);
    at += box_size;
  }
  return at == file_size && file_size > 0;
}

}  // namespace

int add_phone_tags(const std::string& path, const AVFormatContext* output) {
  if (std::strcmp(output->oformat->name, "mp4") != 0) return 0;
  const AVDictionary* tags = output->metadata;
  std::vector<unsigned char> added;
  const std::pair<const char*, const char*> texts[] = {
      {"location", "\xA9xyz"}, {"make", "\xA9mak"}, {"model", "\xA9mod"}};
  for (const auto& [key, box] : texts) {
    if (const AVDictionaryEntry* tag = av_dict_get(tags, key, nullptr, 0)) append_text_box(added, box, tag->value);
  }
  if (added.empty()) return 0;

  File file(std::fopen(path.c_str(), "r+b"));
  if (!file) return AVERROR(errno);
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return AVERROR(EIO);
  const long file_size = std::ftell(file.get());
  long moov_at = 0;
  long moov_size = 0;
  if (!find_last_box(file.get(), file_size, moov_at, moov_size)) return 0;
  std::vector<unsigned char> moov(static_cast<size_t>(moov_size));
  if (std::fseek(file.get(), moov_at, SEEK_SET) != 0 ||
      std::fread(moov.data(), 1, moov.size(), file.get()) != moov.size()) {
    return AVERROR(EIO);
  }
  if (!is_type(moov.data(), "moov")) return 0;

  // The movie's user data box, made when there is none.
  size_t udta = moov.size();
  for (size_t at = kBoxHead; at + kBoxHead <= moov.size();) {
    const uint32_t child = read_be32(&moov[at]);
    if (child < kBoxHead || child > moov.size() - at) return 0;
    if (is_type(&moov[at], "udta")) udta = at;
    at += child;
  }
  if (udta == moov.size()) {
    const unsigned char empty[kBoxHead] = {0, 0, 0, kBoxHead, 'u', 'd', 't', 'a'};
    moov.insert(moov.end(), empty, empty + kBoxHead);
  }
  const uint32_t udta_size = read_be32(&moov[udta]);
  moov.insert(moov.begin() + static_cast<long>(udta + udta_size), added.begin(), added.end());
  write_be32(&moov[udta], static_cast<uint32_t>(udta_size + added.size()));
  write_be32(&moov[0], static_cast<uint32_t>(moov.size()));

  if (std::fseek(file.get(), moov_at, SEEK_SET) != 0 ||
      std::fwrite(moov.data(), 1, moov.size(), file.get()) != moov.size()) {
    return AVERROR(EIO);
  }
  return std::fflush(file.get()) == 0 ? 0 : AVERROR(errno);
}

}  // namespace corvane
