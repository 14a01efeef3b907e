#pragma once
// A temporary output that outlives a kill: written in whole fragments so that
// a later run can continue it, and named from its input and output so that
// the later run finds it again.
//
// Its layout: a head box that says what it belongs to (its input, the
// input's size and time, the conversion's settings), the muxer's header,
// then fragments (moof + mdat), each followed by a seal box that holds the
// CRC-32 of the bytes since the seal before and where each stream ended. A
// fragment without a whole seal after it (torn by a kill or a power loss) is
// not part of the file. Head and seals are "free" boxes, which MP4 readers
// skip.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// The resumable temporary for the output final_path of input_path, in
// final_path's folder: ".corvane-resume-<16 hex digits>.part".
std::string resumable_part_path(const std::string& final_path, const std::string& input_path);

// Text kept on one line whatever bytes it holds: '%', control bytes and
// DEL as %XX. unescaped_line undoes it (false for a malformed text).
std::string escaped_line(const std::string& text);
bool unescaped_line(const std::string& line, std::string& text);

// What a part belongs to.
struct PartIdentity {
  std::string input_path;
  int64_t input_size = -1;
  int64_t input_mtime_ns = 0;
  std::string settings;  // the conversion's settings and streams, as one text
};

// Where each output stream stood when a seal was written.
struct PartStreamEnd {
  int64_t end = INT64_MIN;  // last packet's pts + duration, in the part's stamps; INT64_MIN: none yet
  int64_t last_pts = INT64_MIN;
  int64_t packets = 0;
};

struct PartSeal {
  int64_t fragment = 0;
  uint64_t bytes = 0;  // since the seal before (or the head)
  uint32_t crc = 0;
  // The first picture's pts after the cut when the fragment ended at a key
  // frame, in the picture stream's part stamps; INT64_MIN when it ended
  // with the encoder drained.
  int64_t next_video = INT64_MIN;
  std::vector<PartStreamEnd> streams;
};

// The boxes as bytes.
std::vector<unsigned char> part_head_box(const PartIdentity& identity);
std::vector<unsigned char> part_seal_box(const PartSeal& seal);

// What a part on disk holds: its identity, the end of its last whole
// fragment's seal (0 when it has none) and that seal.
struct PartScan {
  bool has_head = false;
  PartIdentity identity;
  uint64_t head_end = 0;
  uint64_t kept_end = 0;
  PartSeal last_seal;
};

// Reads the part open as fd: the head, then every fragment whose seal
// matches (box sizes within the file, CRC, byte count), up to the first
// that does not.
PartScan scan_part(int fd);

}  // namespace corvane
