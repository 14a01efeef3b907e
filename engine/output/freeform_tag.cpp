/*
 * Adds a named text tag to a finished MP4 and reads such a tag back with the movie's length.
 * Writing loads the movie box into memory, inserts the tag at the end of the ilst inside udta and
 * meta, enlarges the boxes around it and writes the movie box back. Reading walks box heads
 * through a file descriptor and loads only the movie header's start and the user data. Both sides
 * must agree on kMean and on the order of the nested boxes.
 */
#include "engine/output/freeform_tag.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

#include "engine/output/mp4_boxes.h"

namespace corvane {
namespace {

constexpr const char* kMean = "com.corvane";
constexpr uint32_t kUtf8Text = 1;              // the data box's type of a text
constexpr size_t kFullBoxHead = kBoxHead + 4;  // with version and flags
// The user data read back at most: a movie's own texts and tags.
constexpr uint64_t kLongestUserData = 1 << 20;

// A box: its size and type, the 32-bit words that open its body (a full
// box's version and flags; a data box's type and locale), then bytes.
void append_box(std::vector<unsigned char>& into, const char* type, std::initializer_list<uint32_t> words,
                const std::string& bytes) {
  // Positions are kept as offsets because resizing may move the vector's storage.
  const size_t start = into.size();
  const size_t head = kBoxHead + 4 * words.size();
  into.resize(start + head);
  write_be32(&into[start], static_cast<uint32_t>(head + bytes.size()));
  std::memcpy(&into[start + 4], type, 4);
  size_t at = start + kBoxHead;
  for (const uint32_t word : words) {
    write_be32(&into[at], word);
    at += 4;
  }
  into.insert(into.end(), bytes.begin(), bytes.end());
}

// The child of type among the boxes in [begin, end) of boxes; end when none.
size_t find_child(const std::vector<unsigned char>& boxes, size_t begin, size_t end, const char* type) {
  // A tail shorter than a box head ends the walk, and a size that does not fit counts as not
  // found. A returned offset before end therefore has a box that lies wholly inside the range,
  // which callers rely on when they add its size.
  for (size_t at = begin; at + kBoxHead <= end;) {
    const uint32_t size = read_be32(&boxes[at]);
    if (size < kBoxHead || size > end - at) return end;
    if (is_type(&boxes[at], type)) return at;
    at += size;
  }
  return end;
}

// The movie's length from its header's body.
std::optional<double> movie_seconds(int fd, const BoxHead& mvhd) {
  unsigned char body[32];
  if (mvhd.body_size() < sizeof body || !read_exactly(fd, mvhd.body, body, sizeof body)) return std::nullopt;
  uint32_t scale = 0;
  uint64_t duration = 0;
  // Version 1 has 64-bit dates and duration, which puts the scale at 20 and the duration at 24,
  // ending at byte 32. Version 0 has 32-bit fields at 12 and 16. A scale of 600 with a duration of
  // 1500 gives 2.5 seconds.
  if (body[0] == 1) {
    scale = read_be32(body + 20);
    duration = read_be64(body + 24);
  } else {
    scale = read_be32(body + 12);
    duration = read_be32(body + 16);
  }
  if (scale == 0) return std::nullopt;
  return static_cast<double>(duration) / scale;
}

// The named freeform tag in the movie's user data, read whole into udta.
std::optional<std::string> find_tag(const std::vector<unsigned char>& udta, const std::string& name) {
  const size_t meta = find_child(udta, 0, udta.size(), "meta");
  if (meta == udta.size()) return std::nullopt;
  const size_t meta_end = meta + read_be32(&udta[meta]);
  // The meta box is read as a full box, so its children start after version and flags.
  const size_t ilst = find_child(udta, meta + kFullBoxHead, meta_end, "ilst");
  if (ilst == meta_end) return std::nullopt;
  const size_t ilst_end = ilst + read_be32(&udta[ilst]);
  for (size_t at = ilst + kBoxHead; at + kBoxHead <= ilst_end;) {
    const uint32_t size = read_be32(&udta[at]);
    if (size < kBoxHead || size > ilst_end - at) return std::nullopt;
    if (is_type(&udta[at], "----")) {
      // The parts are gathered before comparing, so their order does not matter; if one type is
      // repeated, the last counts.
      std::string mean, key, value;
      for (size_t part = at + kBoxHead; part + kFullBoxHead <= at + size;) {
        const uint32_t part_size = read_be32(&udta[part]);
        if (part_size < kFullBoxHead || part_size > at + size - part) break;
        const auto text = [&](size_t skip) {
          return std::string(udta.begin() + static_cast<long>(part + skip),
                             udta.begin() + static_cast<long>(part + part_size));
        };
        if (is_type(&udta[part], "mean")) mean = text(kFullBoxHead);
        if (is_type(&udta[part], "name")) key = text(kFullBoxHead);
        // A data box has a 32-bit locale after its type word, hence four more bytes to skip before
        // the text.
        if (is_type(&udta[part], "data") && part_size >= kFullBoxHead + 4) value = text(kFullBoxHead + 4);
        part += part_size;
      }
      if (mean == kMean && key == name) return value;
    }
    at += size;
  }
  return std::nullopt;
}

// Closes the descriptor on each return path; a failed open leaves -1, which is skipped.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

// Returns 0 without changing the file when the movie box or one of the udta, meta and ilst boxes
// is not found, so 0 does not prove that the tag was written.
int add_freeform_tag(const std::string& path, const std::string& name, const std::string& value) {
  File file(std::fopen(path.c_str(), "r+b"));
  if (!file) return AVERROR(errno);
  long moov_at = 0;
  std::vector<unsigned char> moov;
  if (!read_last_movie_box(file.get(), moov_at, moov)) return 0;
  const size_t udta = find_child(moov, kBoxHead, moov.size(), "udta");
  if (udta == moov.size()) return 0;
  const size_t udta_end = udta + read_be32(&moov[udta]);
  const size_t meta = find_child(moov, udta + kBoxHead, udta_end, "meta");
  if (meta == udta_end) return 0;
  const size_t meta_end = meta + read_be32(&moov[meta]);
  const size_t ilst = find_child(moov, meta + kFullBoxHead, meta_end, "ilst");
  if (ilst == meta_end) return 0;

  std::vector<unsigned char> parts;
  append_box(parts, "mean", {0}, kMean);
  append_box(parts, "name", {0}, name);
  append_box(parts, "data", {kUtf8Text, 0}, value);
  std::vector<unsigned char> tag;
  // For the name "tool" and the value "abc" the parts take 23, 16 and 19 bytes, and the enclosing
  // box 66.
  append_box(tag, "----", {}, std::string(parts.begin(), parts.end()));

  const size_t ilst_end = ilst + read_be32(&moov[ilst]);
  moov.insert(moov.begin() + static_cast<long>(ilst_end), tag.begin(), tag.end());
  const auto grow = [&](size_t at) { write_be32(&moov[at], static_cast<uint32_t>(read_be32(&moov[at]) + tag.size())); };
  // The tag went in after the heads of these three boxes, so their offsets still hold. Each
  // contains the tag and must grow by its full size, or a reader would lose its place among the
  // boxes.
  for (const size_t box : {ilst, meta, udta}) grow(box);
  write_be32(&moov[0], static_cast<uint32_t>(moov.size()));
  return write_movie_box(file.get(), moov_at, moov);
}

// The summary is marked whole only if the top-level boxes can be walked to the file's end, some
// mdat has content, and a movie box gives a usable length. The tag is separate: it may be absent
// from a whole file.
Mp4Summary read_mp4_summary(const std::string& path, const std::string& tag_name) {
  Mp4Summary summary;
  // O_NONBLOCK keeps the open from waiting on a named pipe, which the regular-file check then
  // turns away.
  const FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return summary;
  const uint64_t file_end = static_cast<uint64_t>(info.st_size);
  bool media = false;
  std::optional<BoxHead> moov;
  for (uint64_t at = 0; at < file_end;) {
    const std::optional<BoxHead> box = read_box_head(file.fd, at, file_end);
    if (!box) return summary;
    if (has_type(*box, "mdat")) media = media || box->body_size() > 0;
    if (has_type(*box, "moov")) moov = box;
    at += box->size;
  }
  if (!moov || !media) return summary;
  const uint64_t moov_end = moov->end();
  std::optional<double> seconds;
  for (uint64_t at = moov->body; at < moov_end;) {
    const std::optional<BoxHead> box = read_box_head(file.fd, at, moov_end);
    if (!box) return summary;
    if (has_type(*box, "mvhd")) seconds = movie_seconds(file.fd, *box);
    // User data over the limit is passed over without failing the file, so the length is still
    // reported.
    if (has_type(*box, "udta") && box->body_size() <= kLongestUserData) {
      std::vector<unsigned char> udta(static_cast<size_t>(box->body_size()));
      if (read_exactly(file.fd, box->body, udta.data(), udta.size())) summary.tag = find_tag(udta, tag_name);
    }
    at += box->size;
  }
  if (!seconds) return summary;
  summary.whole = true;
  summary.seconds = *seconds;
  return summary;
}

}  // namespace corvane
