/*
 * Adds text boxes to the movie box of an MP4 that is already written. The boxes are built in
 * memory from the output's tags, the movie box is read whole, grown and written back at its old
 * offset. Because it is the file's last box, no media data moves and the chunk offsets inside it
 * stay right.
 */
#include "engine/output/phone_tags.h"

#include "engine/output/mp4_boxes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace corvane {
namespace {

constexpr uint16_t kUndetermined = 0x55C4;  // "und", packed as QuickTime packs languages
// The text's length field has 16 bits, so longer texts are cut to this.
constexpr size_t kLongestText = 0xFFFF;

// A QuickTime user-data text box: its size and type, the text's length and
// language, the text.
void append_text_box(std::vector<unsigned char>& boxes, const char* type, const char* text) {
  std::string value(text);
  if (value.size() > kLongestText) value.resize(kLongestText);
  const size_t start = boxes.size();
  // For a text of 4 bytes the box is 8 + 4 + 4 = 16 bytes, while its length field says 4.
  boxes.resize(start + kBoxHead + 4);
  write_be32(&boxes[start], static_cast<uint32_t>(kBoxHead + 4 + value.size()));
  for (int i = 0; i < 4; ++i) boxes[start + 4 + i] = static_cast<unsigned char>(type[i]);
  boxes[start + 8] = static_cast<unsigned char>(value.size() >> 8);
  boxes[start + 9] = static_cast<unsigned char>(value.size());
  boxes[start + 10] = static_cast<unsigned char>(kUndetermined >> 8);
  boxes[start + 11] = static_cast<unsigned char>(kUndetermined & 0xFF);
  boxes.insert(boxes.end(), value.begin(), value.end());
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
  long moov_at = 0;
  std::vector<unsigned char> moov;
  if (!read_last_movie_box(file.get(), moov_at, moov)) return 0;

  // The movie's user data box, made when there is none.
  size_t udta = moov.size();
  // Walks the movie's direct children. A size below a box head would stall the walk and one past
  // the end would leave the buffer, so either ends it with the file untouched.
  for (size_t at = kBoxHead; at + kBoxHead <= moov.size();) {
    const uint32_t child = read_be32(&moov[at]);
    if (child < kBoxHead || child > moov.size() - at) return 0;
    if (is_type(&moov[at], "udta")) udta = at;
    at += child;
  }
  // The index still at the old end means no such box was found; the empty one is put exactly
  // there, so the index needs no change.
  if (udta == moov.size()) {
    const unsigned char empty[kBoxHead] = {0, 0, 0, kBoxHead, 'u', 'd', 't', 'a'};
    moov.insert(moov.end(), empty, empty + kBoxHead);
  }
  const uint32_t udta_size = read_be32(&moov[udta]);
  // The texts go after the box's present content; then both enclosing sizes must grow, or readers
  // would lose their place.
  moov.insert(moov.begin() + static_cast<long>(udta + udta_size), added.begin(), added.end());
  write_be32(&moov[udta], static_cast<uint32_t>(udta_size + added.size()));
  write_be32(&moov[0], static_cast<uint32_t>(moov.size()));

  return write_movie_box(file.get(), moov_at, moov);
}

}  // namespace corvane
