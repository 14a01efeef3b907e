#pragma once
// Reading and writing the boxes of a finished MP4, for what FFmpeg's writer
// does not write itself.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace corvane {

inline constexpr size_t kBoxHead = 8;  // 32-bit size, then the type

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

uint32_t read_be32(const unsigned char* at);
void write_be32(unsigned char* at, uint32_t value);
void write_be64(unsigned char* at, uint64_t value);
bool is_type(const unsigned char* head, const char* type);

// The movie box of an MP4 written without fast start: the file's last box,
// every box before it with a plain 32-bit size. Its offset and its bytes;
// false when the file is laid out otherwise (or cannot be read).
bool read_last_movie_box(std::FILE* file, long& offset, std::vector<unsigned char>& moov);

// Writes the movie box back at its offset, grown or not. 0, or a negative error.
int write_movie_box(std::FILE* file, long offset, const std::vector<unsigned char>& moov);

}  // namespace corvane
