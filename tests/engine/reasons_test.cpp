// The one model of why a file is refused or an entry fails: reasons kept
// apart from FFmpeg's and the system's errors, and corvane-cli's words for them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "engine/input/local_file.h"
#include "engine/input/probe.h"
#include "engine/run/failure_text.h"
#include "engine/run/reason.h"
#include "support/scratch_folder.h"

namespace {

using corvane::Reason;
using corvane::Refusal;

// A decoder's own error is never read as one of the probe's results it
// equals (-1, -2, -12 are also EPERM, ENOENT and ENOMEM).
TEST(ProbeReasons, DecoderErrorsAreNotTheProbesOwnResults) {
  using corvane::Reason;
  using corvane::Refusal;
  // The result alone does not identify a refusal. AVERROR(EPERM) is -1, which the probe also uses
  // as a result of its own, and BadStart gives 0 like a success, so the words must follow from the
  // reason. NotOpened goes the other way: its FFmpeg error appears in the words, while the result
  // is kProbeNoVideo.
  const struct {
    Refusal refusal;
    int result;
    const char* text;
  } cases[] = {
      {{Reason::DecoderFailed, AVERROR(EPERM)}, AVERROR(EPERM), "a decoder cannot be opened (Operation not permitted)"},
      {{Reason::DecoderFailed, AVERROR(ENOENT)}, AVERROR(ENOENT),
       "a decoder cannot be opened (No such file or directory)"},
      {{Reason::DecoderFailed, AVERROR(EINVAL)}, AVERROR(EINVAL), "a decoder cannot be opened (Invalid argument)"},
      {{Reason::NoPictureDecoder, AVERROR_DECODER_NOT_FOUND}, AVERROR_DECODER_NOT_FOUND,
       "its picture cannot be decoded (no decoder for it)"},
      {{Reason::NotOpened, AVERROR_INVALIDDATA}, corvane::kProbeNoVideo,
       "cannot be opened as a media file (Invalid data found when processing input)"},
      {{Reason::NoVideo, 0}, corvane::kProbeNoVideo, "has no video stream"},
      {{Reason::SoundOnly, 0}, corvane::kProbeNoVideo, "has sound but no video"},
      {{Reason::NoStreamInfo, AVERROR(EIO)}, corvane::kProbeNoStreamInfo, "its stream information cannot be read"},
      {{Reason::NoMemory, AVERROR(ENOMEM)}, corvane::kProbeNoMemory, "out of memory"},
      {{Reason::BadStart, 0}, 0, "its start time is unusable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(corvane::probe_result(c.refusal), c.result);
    EXPECT_EQ(corvane::reason_text(c.refusal), c.text);
  }
}

// Every reason travels as a code of its own, which no FFmpeg or system
// error is.
TEST(ReasonCodes, NeverCollideWithFfmpegOrSystemErrors) {
  // Walks the enum by number, so its values must stay without gaps and kLastReason must name the
  // last one; a reason added after it would go untested.
  for (int r = static_cast<int>(Reason::Missing); r <= static_cast<int>(corvane::kLastReason); ++r) {
    const auto reason = static_cast<Reason>(r);
    // The round trip also proves the codes distinct: two reasons sharing a code could not both
    // come back from it.
    EXPECT_EQ(corvane::own_reason(corvane::reason_code(reason)), reason) << r;
    EXPECT_NE(corvane::failure_text(corvane::reason_code(reason)), "") << r;
  }
  // Listed by hand, so an FFmpeg error not named here is not covered. The 0 and 1 at the end stand
  // for results that are no errors at all.
  const int ffmpeg_errors[] = {AVERROR_BSF_NOT_FOUND,     AVERROR_BUG,          AVERROR_BUFFER_TOO_SMALL,
                               AVERROR_DECODER_NOT_FOUND, AVERROR_DEMUXER_NOT_FOUND, AVERROR_ENCODER_NOT_FOUND,
                               AVERROR_EOF,               AVERROR_EXIT,         AVERROR_EXTERNAL,
                               AVERROR_FILTER_NOT_FOUND,  AVERROR_INVALIDDATA,  AVERROR_MUXER_NOT_FOUND,
                               AVERROR_OPTION_NOT_FOUND,  AVERROR_PATCHWELCOME, AVERROR_PROTOCOL_NOT_FOUND,
                               AVERROR_STREAM_NOT_FOUND,  AVERROR_BUG2,         AVERROR_UNKNOWN,
                               AVERROR_EXPERIMENTAL,      AVERROR_INPUT_CHANGED, AVERROR_OUTPUT_CHANGED,
                               AVERROR_HTTP_NOT_FOUND,    0,                    1};
  for (const int error : ffmpeg_errors) EXPECT_EQ(corvane::own_reason(error), Reason::None) << error;
  // Takes the whole range from 1 to 199 rather than named errors, so gaps in the system's
  // numbering do no harm.
  for (int errno_value = 1; errno_value < 200; ++errno_value) {
    EXPECT_EQ(corvane::own_reason(AVERROR(errno_value)), Reason::None) << errno_value;
  }
}

// What is at a path, and corvane-cli's words for it.
TEST(LocalFileCheck, SaysWhatIsThereWhenItIsNoReadableFile) {
  corvane::test::ScratchFolder scratch;
  const std::string regular = scratch.file("clip.mp4");
  std::ofstream(regular) << "x";
  const std::string fifo = scratch.file("stream.mp4");
  // Nothing ever writes to this FIFO. A plain blocking open for reading would wait for a writer
  // and hang the test, so the check has to find the type without one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket_path = scratch.file("socket.mp4");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short fixed array. The strict comparison leaves room for the closing zero, which
  // copy does not write but the zeroed address already holds; a long temporary folder fails here
  // instead of overrunning it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding is what creates the socket file at the path; no listen is needed for the check to find
  // it.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string path;
    Refusal expected;
    const char* text;
  };
  // A path that goes through a regular file fails with ENOTDIR and counts as NoAccess, not
  // Missing. Where something is there but of the wrong kind, no system call has failed, so the
  // error is 0 and the words come from the reason alone.
  const Case cases[] = {
      {regular, {Reason::None, 0}, ""},
      {scratch.file("missing.mp4"), {Reason::Missing, AVERROR(ENOENT)}, "No such file or directory"},
      {regular + "/inside.mp4", {Reason::NoAccess, AVERROR(ENOTDIR)}, "Not a directory"},
      {scratch.path(), {Reason::Folder, 0}, "Is a directory"},
      {fifo, {Reason::Fifo, 0}, "it is a FIFO, not a regular file"},
      {"/dev/null", {Reason::CharacterDevice, 0}, "it is a character device, not a regular file"},
      {socket_path, {Reason::Socket, 0}, "it is a socket, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Refusal found = corvane::check_local_file(c.path);
    EXPECT_EQ(found.reason, c.expected.reason);
    EXPECT_EQ(found.error, c.expected.error);
    EXPECT_EQ(corvane::reason_text(found), c.text);
  }
  ::close(listener);
  // Without leave to read, a file is there but cannot be read (root may read anything).
  if (::geteuid() != 0) {
    // Done after the table, whose first case needs this same file readable.
    ASSERT_EQ(::chmod(regular.c_str(), 0), 0);
    const Refusal found = corvane::check_local_file(regular);
    EXPECT_EQ(found.reason, Reason::NoAccess);
    // NoAccess has no fixed words: here they come from the permission error, while the ENOTDIR
    // case above reads "Not a directory" for the same reason.
    EXPECT_EQ(corvane::reason_text(found), "Permission denied");
  }
}

}  // namespace
