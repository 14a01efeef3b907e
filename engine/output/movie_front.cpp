/*
 * Rearranges a finished MP4 in place so that its movie box follows the file type box. It first
 * walks the top-level boxes to check the layout, then loads the movie box and corrects its chunk
 * offsets in memory, and only then starts writing. A layout or an offset that does not suit
 * therefore leaves the file untouched. The media data is shifted towards the end by the movie's
 * size, and the movie goes into the gap.
 */
#include "engine/output/movie_front.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "engine/output/mp4_boxes.h"

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {
namespace {

constexpr size_t kShiftChunk = 4 << 20;

// Adds delta to the chunk offsets in the boxes of [at, end): into the
// containers down to the sample tables. False when one would not fit.
bool shift_offsets(unsigned char* at, unsigned char* end, uint64_t delta) {
  // Each size is checked against the room left before it is used, and is at least 8, so the walk
  // moves on and stays inside the buffer.
  while (at + kBoxHead <= end) {
    const uint32_t size = read_be32(at);
    if (size < kBoxHead || size > static_cast<size_t>(end - at)) return false;
    if (is_type(at, "trak") || is_type(at, "mdia") || is_type(at, "minf") || is_type(at, "stbl")) {
      if (!shift_offsets(at + kBoxHead, at + size, delta)) return false;
    } else if (is_type(at, "stco") || is_type(at, "co64")) {
      const bool wide = is_type(at, "co64");
      if (size < kBoxHead + 8) return false;
      const uint32_t count = read_be32(at + kBoxHead + 4);
      const size_t entry = wide ? 8 : 4;
      // Dividing the room avoids an overflow that multiplying a huge count could bring. An stco
      // box of 28 bytes has room for (28 - 8 - 8) / 4 = 3 entries.
      if (count > (size - kBoxHead - 8) / entry) return false;
      unsigned char* offsets = at + kBoxHead + 8;
      for (uint32_t i = 0; i < count; ++i) {
        unsigned char* item = offsets + i * entry;
        if (wide) {
          write_be64(item, read_be64(item) + delta);
        } else {
          const uint64_t moved = uint64_t{read_be32(item)} + delta;
          // Entries before this one are already changed, but only in the caller's memory copy,
          // which is then dropped.
          if (moved > UINT32_MAX) return false;
          write_be32(item, static_cast<uint32_t>(moved));
        }
      }
    }
    at += size;
  }
  return true;
}

}  // namespace

int move_movie_to_front(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return AVERROR(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end <= 0) return 0;
  const uint64_t file_size = static_cast<uint64_t>(end);
  // The boxes: the file type first, the movie last.
  uint64_t after_type = 0, movie_at = 0, movie_size = 0;
  for (uint64_t at = 0; at + kBoxHead <= file_size;) {
    unsigned char head[16];
    if (!read_exactly(fd, at, head, kBoxHead)) return AVERROR(EIO);
    uint64_t size = read_be32(head);
    if (size == 1) {
      if (!read_exactly(fd, at + kBoxHead, head + kBoxHead, 8)) return AVERROR(EIO);
      size = read_be64(head + kBoxHead);
    }
    // A size field of 0, a box running to the file's end, is refused here too.
    if (size < kBoxHead || size > file_size - at) return 0;
    if (at == 0 && !is_type(head, "ftyp")) return 0;
    if (at == 0) after_type = size;
    if (is_type(head, "moov")) {
      movie_at = at;
      movie_size = size;
    }
    at += size;
  }
  // The first box must be ftyp, so a movie_at of 0 means no movie was found. With several movie
  // boxes the last one counts, and it must end the file.
  if (movie_at == 0 || movie_at + movie_size != file_size || movie_size > UINT32_MAX) return 0;
  std::vector<unsigned char> movie(static_cast<size_t>(movie_size));
  if (!read_exactly(fd, movie_at, movie.data(), movie.size())) return AVERROR(EIO);
  if (!shift_offsets(movie.data() + kBoxHead, movie.data() + movie.size(), movie_size)) return 0;
  // From the end back, so that nothing is written over before it is read.
  std::vector<unsigned char> chunk(kShiftChunk);
  // With a 32-byte file type box, the movie at 10000032 and 5000 bytes long, the first round moves
  // 4194304 bytes from 5805728 to 5810728. The last round moves the remaining 1611392 bytes. The
  // old movie box may be overwritten at once, as its bytes are in memory.
  for (uint64_t left = movie_at; left > after_type;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(kShiftChunk, left - after_type));
    left -= size;
    if (!read_exactly(fd, left, chunk.data(), size) || !write_exactly(fd, left + movie_size, chunk.data(), size))
      return AVERROR(EIO);
  }
  if (!write_exactly(fd, after_type, movie.data(), movie.size())) return AVERROR(EIO);
  return 0;
}

}  // namespace corvane
