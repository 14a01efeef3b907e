#pragma once
// Why a file is refused or an entry fails, in the program's own terms; each
// program words a reason in its own way. The FFmpeg or system error behind a
// reason is kept beside it, never in its place, so neither is read as the
// other. Where a reason travels through steps that return an error code, its
// code is one that neither FFmpeg nor the system ever gives.
#include <cstdint>

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {

enum class Reason : uint8_t {
  None,
  // What is at the path, found before anything opens it.
  Missing,   // nothing there (the system's error says why)
  NoAccess,  // there, but it cannot be read (the system's error says why)
  Folder,
  Fifo,
  CharacterDevice,
  BlockDevice,
  Socket,
  SpecialFile,  // any other kind of file that is not a regular one
  // What the probe finds.
  NotOpened,  // FFmpeg cannot open it as media
  NoVideo,
  NoStreamInfo,
  NoMemory,
  NoPictureDecoder,  // no decoder for its picture
  DecoderFailed,     // a decoder cannot be opened (FFmpeg's error says why)
  BadStart,          // its start time is unusable
  // How a conversion ends without an output.
  NotRegularFile,
  NoPicture,
  NoSound,
  NothingEncoded,
  StoppedEmpty,  // stopped before anything was converted
  // Added later; kept after the others so that their codes stay as they were.
  Playlist,     // it names other files (a playlist), which are never opened
  InputShrank,  // the input became shorter while it was converted
  SoundOnly,    // sound and no video (a cover picture is no video)
};

inline constexpr Reason kLastReason = Reason::SoundOnly;

// A reason and the FFmpeg or system error behind it (0 for none).
struct Refusal {
  Reason reason = Reason::None;
  int error = 0;
  bool refused() const { return reason != Reason::None; }
};

// The error code a reason travels as.
constexpr int reason_code(Reason reason) { return FFERRTAG('C', 'V', 'R', static_cast<uint8_t>(reason)); }

// The reason an error code of reason_code stands for; Reason::None for any other code.
constexpr Reason own_reason(int error) {
  if (error >= 0) return Reason::None;
  const unsigned tag = static_cast<unsigned>(-static_cast<int64_t>(error));
  const unsigned reason = tag >> 24;
  if ((tag & 0xffffffu) != (MKTAG('C', 'V', 'R', 0) & 0xffffffu)) return Reason::None;
  if (reason == 0 || reason > static_cast<unsigned>(kLastReason)) return Reason::None;
  return static_cast<Reason>(reason);
}

// The engine's own failures, as the steps of a conversion return them.
inline constexpr int kErrorNotRegularFile = reason_code(Reason::NotRegularFile);
inline constexpr int kErrorNoPicture = reason_code(Reason::NoPicture);
inline constexpr int kErrorNoSound = reason_code(Reason::NoSound);
inline constexpr int kErrorNothingEncoded = reason_code(Reason::NothingEncoded);
// Stopped before anything was converted: no output, and the entry stays cancelled.
inline constexpr int kErrorStoppedEmpty = reason_code(Reason::StoppedEmpty);
inline constexpr int kErrorPlaylist = reason_code(Reason::Playlist);
inline constexpr int kErrorInputShrank = reason_code(Reason::InputShrank);

}  // namespace corvane
