// A part's fragments as a later run finds them: each whole one with its seal
// is kept, and the first one torn or changed ends what is kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/output/part_file.h"
#include "support/scratch_folder.h"

extern "C" {
#include <libavutil/crc.h>
}

namespace {

using Bytes = std::vector<unsigned char>;

// An MP4 box: a 4-byte big-endian size that counts its own 8-byte header, the 4-character type,
// then filler. A body of 16 gives size 24, stored as 00 00 00 18.
Bytes box(const char* type, size_t body) {
  Bytes bytes(8 + body, 0x5a);
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(size >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<unsigned char>(type[i]);
  return bytes;
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// A fragment (with the muxer's header before the first) and its seal.
void append_fragment(Bytes& part, size_t media, int64_t fragment, bool header) {
  Bytes fragment_bytes;
  if (header) {
    append(fragment_bytes, box("ftyp", 16));
    append(fragment_bytes, box("moov", 64));
  }
  append(fragment_bytes, box("moof", 32));
  append(fragment_bytes, box("mdat", media));
  // The seal covers the bytes before it, not itself. For the first fragment they include ftyp and
  // moov: 24 + 72 + 40 + 4008 = 4144 bytes. The CRC is the common CRC-32, started from all ones
  // and inverted at the end.
  corvane::PartSeal seal;
  seal.fragment = fragment;
  seal.bytes = fragment_bytes.size();
  seal.crc = av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0xFFFFFFFFu, fragment_bytes.data(), fragment_bytes.size()) ^
             0xFFFFFFFFu;
  // Each value grows with the fragment number, so the scan's last seal shows which fragment it
  // came from: end is 512 and packets 10 for the first, 1024 and 20 for the second.
  seal.streams = {{512 * fragment, 512 * fragment - 1, 10 * fragment}};
  append(part, fragment_bytes);
  append(part, corvane::part_seal_box(seal));
}

struct TornCase {
  const char* name;
  // What happens to the bytes after the first fragment's seal.
  void (*damage)(Bytes& part, size_t first_end);
  bool second_kept;
};

// Offsets count from the second fragment, whose moof takes 40 bytes and mdat header 8. The short
// cut leaves 92 media bytes; the changed byte is media too, so every box size still fits and only
// the CRC can tell. The zeros keep the file's length but wipe the rest of the media and the second
// seal.
const TornCase kTornCases[] = {
    {"whole", [](Bytes&, size_t) {}, true},
    {"media_cut_short", [](Bytes& part, size_t first_end) { part.resize(first_end + 8 + 32 + 100); }, false},
    {"seal_cut_short", [](Bytes& part, size_t) { part.resize(part.size() - 5); }, false},
    {"byte_changed", [](Bytes& part, size_t first_end) { part[first_end + 60] ^= 1; }, false},
    {"zeros_after_a_power_loss",
     [](Bytes& part, size_t first_end) { std::fill(part.begin() + static_cast<long>(first_end) + 200, part.end(), 0); },
     false},
};

// Shares its name with the engine's result type, which is why the test body writes
// corvane::PartScan in full.
class PartScan : public ::testing::TestWithParam<TornCase> {};

TEST_P(PartScan, KeepsTheWholeFragmentsBeforeTheFirstTornOne) {
  // The space, the percent sign and the line break in the path must come back unchanged from the
  // head box.
  corvane::PartIdentity identity{"in/clip %1.mp4\n", 1234, 5678, "size=640x360"};
  Bytes part = corvane::part_head_box(identity);
  append_fragment(part, 4000, 1, true);
  const size_t first_end = part.size();
  append_fragment(part, 3000, 2, false);
  // Both ends are taken before the damage, which may shorten the part.
  const size_t second_end = part.size();
  GetParam().damage(part, first_end);

  corvane::test::ScratchFolder scratch;
  const std::string path = scratch.file("x.part");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is opened for the scan.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(part.data()), static_cast<std::streamsize>(part.size()));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const corvane::PartScan scan = corvane::scan_part(fd);
  ::close(fd);
  ASSERT_TRUE(scan.has_head);
  EXPECT_EQ(scan.identity.input_path, identity.input_path);
  EXPECT_EQ(scan.identity.input_size, 1234);
  EXPECT_EQ(scan.identity.input_mtime_ns, 5678);
  EXPECT_EQ(scan.identity.settings, identity.settings);
  // kept_end is the offset just past the last good seal, so a torn second fragment takes its
  // intact leading boxes with it.
  EXPECT_EQ(scan.kept_end, GetParam().second_kept ? second_end : first_end);
  const int64_t fragment = GetParam().second_kept ? 2 : 1;
  EXPECT_EQ(scan.last_seal.fragment, fragment);
  ASSERT_EQ(scan.last_seal.streams.size(), 1u);
  EXPECT_EQ(scan.last_seal.streams[0].end, 512 * fragment);
  EXPECT_EQ(scan.last_seal.streams[0].packets, 10 * fragment);
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(Damage, PartScan, ::testing::ValuesIn(kTornCases),
                         [](const auto& item) { return std::string(item.param.name); });

TEST(PartScanHead, AFileWithoutTheHeadIsNoPart) {
  corvane::test::ScratchFolder scratch;
  const std::string path = scratch.file("x.part");
  // A well-formed box of another type, so the refusal comes from the missing head and not from
  // broken sizes.
  const Bytes other = box("ftyp", 16);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(corvane::scan_part(fd).has_head);
  ::close(fd);
}

}  // namespace
