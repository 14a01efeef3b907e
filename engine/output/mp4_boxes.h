#pragma once
// Reading and writing the boxes of a finished MP4, for what FFmpeg's writer
// does not write itself.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

inline constexpr size_t kBoxHead = 8;  // 32-bit size, then the type

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint32_t read_be32(const unsigned char* at);
uint64_t read_be64(const unsigned char* at);
void write_be32(unsigned char* at, uint32_t value);
void write_be64(unsigned char* at, uint64_t value);
bool is_type(const unsigned char* head, const char* type);

// size bytes of fd at offset, read or written whole (pread/pwrite); false
// on an error or the file's end.
bool read_exactly(int fd, uint64_t offset, void* into, size_t size);
bool write_exactly(int fd, uint64_t offset, const void* from, size_t size);

// One box's head read from a file: its type, where its body starts and its whole size.
struct BoxHead {
  char type[4]{};
  uint64_t at = 0;
  uint64_t body = 0;
  uint64_t size = 0;
  bool to_end = false;  // its size field is 0: it runs to the end
  uint64_t end() const { return at + size; }
  uint64_t body_size() const { return at + size - body; }
};

// The box at offset of fd, which must end by end (the file's or its
// parent's); none when it cannot be read or does not fit.
std::optional<BoxHead> read_box_head(int fd, uint64_t offset, uint64_t end);
bool has_type(const BoxHead& box, const char* type);

// The movie box of an MP4 written without fast start: the file's last box,
// every box before it with a plain 32-bit size. Its offset and its bytes;
// false when the file is laid out otherwise (or cannot be read).
bool read_last_movie_box(std::FILE* file, long& offset, std::vector<unsigned char>& moov);

// Writes the movie box back at its offset, grown or not. 0, or a negative error.
int write_movie_box(std::FILE* file, long offset, const std::vector<unsigned char>& moov);

}  // namespace corvane
