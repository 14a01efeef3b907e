#include "engine/output/wide_dates.h"

#include <cerrno>
#include <cstring>

#include "engine/output/capture_date.h"
#include "engine/output/metadata_copy.h"
#include "engine/output/mp4_boxes.h"

namespace corvane {
namespace {

constexpr size_t kFullHead = kBoxHead + 4;  // with the version and flags
constexpr size_t kGrowth = 12;              // two dates and a duration, each 4 bytes wider

// A header box of the first form (version 0), in the second with the date:
// version and flags, creation and modification time, one 32-bit field (two
// in a track header), the duration, the rest as it was.
bool widen_header(const unsigned char* box, size_t size, bool track, uint64_t seconds,
                  std::vector<unsigned char>& out) {
  const size_t fields = track ? 8 : 4;
  if (size < kFullHead + 12 + fields || box[kBoxHead] != 0) return false;
  const size_t start = out.size();
  out.resize(start + kFullHead + 16 + fields + 8);
  unsigned char* at = &out[start];
  write_be32(at, static_cast<uint32_t>(size + kGrowth));
  std::memcpy(at + 4, box + 4, 4);
  at[kBoxHead] = 1;
  std::memcpy(at + kBoxHead + 1, box + kBoxHead + 1, 3);
  write_be64(at + kFullHead, seconds);
  write_be64(at + kFullHead + 8, seconds);
  std::memcpy(at + kFullHead + 16, box + kFullHead + 8, fields);
  const uint32_t duration = read_be32(box + kFullHead + 8 + fields);
  write_be64(at + kFullHead + 16 + fields, duration == UINT32_MAX ? UINT64_MAX : duration);
  out.insert(out.end(), box + kFullHead + 12 + fields, box + size);
  return true;
}

// The box with every movie, track and media header inside it widened.
bool widen_box(const unsigned char* box, size_t size, uint64_t seconds, std::vector<unsigned char>& out) {
  if (is_type(box, "mvhd") || is_type(box, "mdhd")) return widen_header(box, size, false, seconds, out);
  if (is_type(box, "tkhd")) return widen_header(box, size, true, seconds, out);
  const size_t start = out.size();
  if (!is_type(box, "moov") && !is_type(box, "trak") && !is_type(box, "mdia")) {
    out.insert(out.end(), box, box + size);
    return true;
  }
  out.insert(out.end(), box, box + kBoxHead);
  for (size_t at = kBoxHead; at < size;) {
    if (size - at < kBoxHead) return false;
    const uint32_t child = read_be32(box + at);
    if (child < kBoxHead || child > size - at) return false;
    if (!widen_box(box + at, child, seconds, out)) return false;
    at += child;
  }
  write_be32(&out[start], static_cast<uint32_t>(out.size() - start));
  return true;
}

}  // namespace

int write_wide_dates(const std::string& path, const AVFormatContext* input, const AVFormatContext* output,
                     std::vector<std::string>& notes) {
  if (std::strcmp(output->oformat->name, "mp4") != 0 && std::strcmp(output->oformat->name, "mov") != 0) return 0;
  const char* text = capture_date_of(input);
  if (!text) return 0;
  const Mp4Date date = mp4_date(text);
  if (date.room != DateRoom::Wide) return 0;
  File file(std::fopen(path.c_str(), "r+b"));
  if (!file) return AVERROR(errno);
  long moov_at = 0;
  std::vector<unsigned char> moov;
  std::vector<unsigned char> wide;
  if (!read_last_movie_box(file.get(), moov_at, moov) ||
      !widen_box(moov.data(), moov.size(), static_cast<uint64_t>(date.seconds), wide)) {
    notes.push_back("the capture date " + std::string(text) + " is left out: the output is laid out otherwise");
    return 0;
  }
  return write_movie_box(file.get(), moov_at, wide);
}

}  // namespace corvane
