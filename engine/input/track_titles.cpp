#include "engine/input/track_titles.h"

#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace corvane {
namespace {

constexpr size_t kHead = 8;                       // 32-bit size, then the type
constexpr uint64_t kMostMovieBytes = 256u << 20;  // beyond any real movie box

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool is_type(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Calls each(type, body, body_size) for every box laid out in data; stops
// at the first one whose size does not fit.
template <typename Each>
void for_each_box(const unsigned char* data, size_t size, Each&& each) {
  size_t at = 0;
  while (size - at >= kHead) {
    uint64_t box = AV_RB32(data + at);
    size_t head = kHead;
    if (box == 1) {
      if (size - at < 2 * kHead) return;
      box = AV_RB64(data + at + kHead);
      head = 2 * kHead;
    } else if (box == 0) {
      box = size - at;  // up to the end
    }
    if (box < head || box > size - at) return;
    each(data + at + 4, data + at + head, static_cast<size_t>(box) - head);
    at += static_cast<size_t>(box);
  }
}

// The movie box's body, found among the file's top-level boxes; empty when
// there is none that can be read.
std::vector<unsigned char> movie_body(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return {};
  const off_t file_size = ftello(file);
  unsigned char head[2 * kHead];
  off_t at = 0;
  while (fseeko(file, at, SEEK_SET) == 0 && std::fread(head, 1, kHead, file) == kHead) {
    uint64_t size = AV_RB32(head);
    size_t head_size = kHead;
    if (size == 1) {
      if (std::fread(head + kHead, 1, kHead, file) != kHead) break;
      size = AV_RB64(head + kHead);
      head_size = 2 * kHead;
    }
    if (size != 0 && (size < head_size || size > static_cast<uint64_t>(file_size - at))) break;
    if (is_type(head + 4, "moov")) {
      if (size == 0 || size - head_size > kMostMovieBytes) break;
      std::vector<unsigned char> body(static_cast<size_t>(size - head_size));
      if (std::fread(body.data(), 1, body.size(), file) != body.size()) break;
      return body;
    }
    if (size == 0) break;
    at += static_cast<off_t>(size);
  }
  return {};
}

// The track's id from its header, 0 when it has none.
uint32_t track_id(const unsigned char* tkhd, size_t size) {
  if (size < 1) return 0;
  const size_t at = tkhd[0] == 1 ? 20 : 12;  // past version, flags and the two dates
  return size >= at + 4 ? AV_RB32(tkhd + at) : 0;
}

// Each track's user-data name, by track id.
std::map<uint32_t, std::string> track_names(const std::vector<unsigned char>& moov) {
  std::map<uint32_t, std::string> names;
  for_each_box(moov.data(), moov.size(), [&](const unsigned char* type, const unsigned char* trak, size_t size) {
    if (!is_type(type, "trak")) return;
    uint32_t id = 0;
    std::string name;
    for_each_box(trak, size, [&](const unsigned char* child, const unsigned char* body, size_t body_size) {
      if (is_type(child, "tkhd")) id = track_id(body, body_size);
      if (!is_type(child, "udta")) return;
      for_each_box(body, body_size, [&](const unsigned char* entry, const unsigned char* text, size_t text_size) {
        if (is_type(entry, "name")) name.assign(reinterpret_cast<const char*>(text), text_size);
      });
    });
    name.resize(std::strlen(name.c_str()));  // without the ending zeros some writers add
    if (id != 0 && !name.empty()) names[id] = name;
  });
  return names;
}

}  // namespace

void read_track_titles(AVFormatContext* input, const std::string& path) {
  if (!input || !input->iformat || std::strncmp(input->iformat->name, "mov,", 4) != 0) return;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return;
  const std::map<uint32_t, std::string> names = track_names(movie_body(file.get()));
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    const auto name = names.find(static_cast<uint32_t>(stream->id));
    if (name == names.end() || av_dict_get(stream->metadata, "title", nullptr, 0)) continue;
    av_dict_set(&stream->metadata, "title", name->second.c_str(), 0);
  }
}

}  // namespace corvane
