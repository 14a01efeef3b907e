/*
 * Reads and writes MP4 boxes at the byte level, with big-endian numbers. One set of functions
 * works on a descriptor at explicit offsets and leaves the file position alone; the other works on
 * a stdio stream and moves it. read_last_movie_box hands out the movie box with its offset, and
 * write_movie_box takes both back once the bytes have been edited.
 */
#include "engine/output/mp4_boxes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {

uint32_t read_be32(const unsigned char* at) {
  // Widened to unsigned before shifting, because a byte of 128 or more shifted by 24 would not fit
  // a signed int. The bytes 0, 0, 1, 44 give 256 + 44 = 300.
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

uint64_t read_be64(const unsigned char* at) { return (uint64_t{read_be32(at)} << 32) | read_be32(at + 4); }

void write_be32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

void write_be64(unsigned char* at, uint64_t value) {
  write_be32(at, static_cast<uint32_t>(value >> 32));
  write_be32(at + 4, static_cast<uint32_t>(value));
}

// head must have at least 8 readable bytes and type four characters; the type sits after the
// 32-bit size.
bool is_type(const unsigned char* head, const char* type) {
  return head[4] == static_cast<unsigned char>(type[0]) && head[5] == static_cast<unsigned char>(type[1]) &&
         head[6] == static_cast<unsigned char>(type[2]) && head[7] == static_cast<unsigned char>(type[3]);
}

bool read_exactly(int fd, uint64_t offset, void* into, size_t size) {
  auto* bytes = static_cast<unsigned char*>(into);
  for (size_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    // A short read is no failure, the loop asks for the rest; 0 means the file ended before size
    // bytes were there.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool write_exactly(int fd, uint64_t offset, const void* from, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(from);
  for (size_t done = 0; done < size;) {
    const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

std::optional<BoxHead> read_box_head(int fd, uint64_t offset, uint64_t end) {
  unsigned char head[16];
  // The order matters: with offset past end, the unsigned subtraction would wrap to a huge room.
  if (offset > end || end - offset < kBoxHead || !read_exactly(fd, offset, head, kBoxHead)) return std::nullopt;
  BoxHead box;
  box.at = offset;
  std::memcpy(box.type, head + 4, 4);
  box.size = read_be32(head);
  box.body = offset + kBoxHead;
  if (box.size == 1) {  // a 64-bit size follows
    if (end - offset < 16 || !read_exactly(fd, offset + kBoxHead, head + kBoxHead, 8)) return std::nullopt;
    box.size = read_be64(head + kBoxHead);
    box.body += 8;
  } else if (box.size == 0) {
    box.size = end - offset;
    box.to_end = true;
  }
  // The size must cover the head itself, 8 bytes or 16 with a 64-bit size, so body_size cannot
  // wrap and a walk by end() moves forward. A 64-bit size of 12 is refused.
  if (box.size < box.body - offset || box.size > end - offset) return std::nullopt;
  return box;
}

bool has_type(const BoxHead& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

// offset and moov may be changed even when the result is false.
bool read_last_movie_box(std::FILE* file, long& offset, std::vector<unsigned char>& moov) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long file_size = std::ftell(file);
  long at = 0;
  long size = 0;
  unsigned char head[kBoxHead];
  while (at < file_size) {
    if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(head, 1, kBoxHead, file) != kBoxHead) return false;
    const uint32_t box_size = read_be32(head);
    // The special sizes 0 and 1 are below 8 and so end the search here.
    if (box_size < kBoxHead || box_size > static_cast<uint64_t>(file_size - at)) return false;
    offset = at;
    size = static_cast<long>(box_size);
    at += box_size;
  }
  // An empty file skips the loop and is caught by the second test.
  if (at != file_size || file_size <= 0) return false;
  moov.resize(static_cast<size_t>(size));
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(moov.data(), 1, moov.size(), file) != moov.size()) {
    return false;
  }
  return is_type(moov.data(), "moov");
}

// The file is not cut, so a moov shorter than the old one would leave old bytes behind it.
int write_movie_box(std::FILE* file, long offset, const std::vector<unsigned char>& moov) {
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::fwrite(moov.data(), 1, moov.size(), file) != moov.size()) {
    return AVERROR(EIO);
  }
  // stdio may hold the bytes back until here, so a full disk can show only at the flush.
  return std::fflush(file) == 0 ? 0 : AVERROR(errno);
}

}  // namespace corvane
