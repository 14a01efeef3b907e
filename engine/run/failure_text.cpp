/*
 * Turns error codes, refusals and failed steps into short English texts. A failed step is given
 * its wording here and joined to the text of its error code. That code is first tried as one of
 * the engine's own reasons, then as out of memory, and last as an FFmpeg error. A separate check
 * decides whether a vague library error really means that memory ran out.
 */
#include "engine/run/failure_text.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

namespace corvane {
namespace {

// What any conversion needs at least; a process that cannot map this much
// more has run out of memory.
constexpr size_t kSpareBytes = 64 * 1024 * 1024;

// Tries to reserve 64 MiB of address space and gives it straight back. PROT_NONE and MAP_NORESERVE
// keep the trial from using real memory, so it answers for an address-space limit and not for how
// much RAM is free.
bool memory_short() {
  void* spare = ::mmap(nullptr, kSpareBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (spare == MAP_FAILED) return true;
  ::munmap(spare, kSpareBytes);
  return false;
}

std::string special_file(const char* kind) { return std::string("it is ") + kind + ", not a regular file"; }

// "what (FFmpeg's words for error)"; what alone for no error.
std::string with_error(const char* what, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (error == 0 || av_strerror(error, text, sizeof text) < 0) return what;
  return std::string(what) + " (" + text + ")";
}

}  // namespace

// Only the two vague codes cost a trial mapping; others, 0 included, come back unchanged. The
// answer describes the moment of the call, so ask before the failed step's memory is released.
int memory_cause(int error) {
  if (error != AVERROR_EXTERNAL && error != AVERROR(EAGAIN)) return error;
  return memory_short() ? AVERROR(ENOMEM) : error;
}

std::string failure_text(int error) {
  // The code itself is the whole reason here, so the refusal carries error 0 and with_error() adds
  // no brackets.
  if (own_reason(error) != Reason::None) return reason_text({own_reason(error), 0});
  if (error == AVERROR(ENOMEM)) return "out of memory";
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // av_strerror() is negative for a code it has no description for; the bare number is then shown,
  // as in "error -12345".
  if (av_strerror(error, text, sizeof text) < 0) return "error " + std::to_string(error);
  return text;
}

std::string reason_text(const Refusal& refusal) {
  switch (refusal.reason) {
    case Reason::None: return {};
    case Reason::Missing:
    // FFmpeg negates errno values, so the sign is turned back for strerror(): AVERROR(ENOENT) is
    // -2 on Linux, becomes 2 and reads "No such file or directory".
    case Reason::NoAccess: return std::strerror(AVUNERROR(refusal.error));  // the system's own words
    case Reason::Folder: return std::strerror(EISDIR);
    case Reason::Fifo: return special_file("a FIFO");
    case Reason::CharacterDevice: return special_file("a character device");
    case Reason::BlockDevice: return special_file("a block device");
    case Reason::Socket: return special_file("a socket");
    case Reason::SpecialFile: return special_file("a special file");
    case Reason::NotOpened: return with_error("cannot be opened as a media file", refusal.error);
    case Reason::NoVideo: return "has no video stream";
    case Reason::SoundOnly: return "has sound but no video";
    case Reason::NoStreamInfo: return "its stream information cannot be read";
    case Reason::NoMemory: return "out of memory";
    case Reason::NoPictureDecoder: return "its picture cannot be decoded (no decoder for it)";
    case Reason::DecoderFailed: return with_error("a decoder cannot be opened", refusal.error);
    case Reason::BadStart: return "its start time is unusable";
    case Reason::NotRegularFile: return "not a regular file";
    case Reason::NoPicture: return "no decodable picture";
    case Reason::NoSound: return "the sound cannot be converted";
    case Reason::NothingEncoded: return "nothing could be converted";
    case Reason::StoppedEmpty: return "stopped before anything was converted";
    case Reason::Playlist: return "it is a playlist, not a video";
    case Reason::InputShrank: return "the input was cut short while it was converted";
  }
  // Reached only by a value outside the enum. With no default above, compilers can warn when a new
  // Reason lacks its text.
  return {};
}

std::string failure_text(const std::string& what, int error) { return what + ": " + failure_text(error); }

std::string failure_text(const EntryFailure& failure) {
  const char* what = nullptr;
  switch (failure.step) {
    case FailureStep::None: return {};
    case FailureStep::OpenInput: what = "cannot open the input"; break;
    case FailureStep::OpenDecoders: what = "no decodable picture"; break;
    case FailureStep::MakeOutput: what = "cannot make the output"; break;
    case FailureStep::SetUpEncoders: what = "the encoder refused"; break;
    case FailureStep::WriteOutput: what = "cannot write the output"; break;
    case FailureStep::PrepareConversion: what = "cannot prepare the conversion"; break;
    // The error text stands alone, without a step's name and colon before it.
    case FailureStep::Convert: return failure_text(failure.error);
  }
  return failure_text(what, failure.error);
}

}  // namespace corvane
