/*
 * Turns failure codes into sentences from the shared text catalogue. Two lookups, one from a
 * reason and one from a conversion step, give a text key or null where there are no words. The
 * public functions build on them: error_text asks for a reason first and then matches system and
 * FFmpeg codes, and entry_failure_text puts the failed step in front of that cause. An empty
 * string means there is nothing to tell.
 */
#include "app/interface_reasons.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

#include "platform/opener_commands.h"
#include "presets/text_catalogue.h"
#include "presets/text_keys.h"

namespace corvane {
namespace {

namespace keys = presets::text_keys;

const std::string& text(const presets::TextKey& key) { return presets::text_catalogue().text(key); }

// Only the first %1 is replaced; a text without one comes back unchanged. "code %1" with -5 gives
// "code -5".
std::string with_number(const presets::TextKey& key, int number) {
  std::string result = text(key);
  const size_t at = result.find("%1");
  if (at != std::string::npos) result.replace(at, 2, std::to_string(number));
  return result;
}

// The words for a reason; nothing for one the interface has no words for.
const presets::TextKey* reason_key(Reason reason) {
  // There is no default case, so a compiler that checks enum switches can point out a new Reason
  // that has no words yet.
  switch (reason) {
    case Reason::Missing: return &keys::kRefusedMissing;
    case Reason::NoAccess: return &keys::kRefusedNoAccess;
    case Reason::Folder: return &keys::kRefusedFolder;
    case Reason::Fifo:
    case Reason::CharacterDevice:
    case Reason::BlockDevice:
    case Reason::Socket:
    case Reason::SpecialFile:
    case Reason::NotRegularFile: return &keys::kRefusedSpecial;
    case Reason::NotOpened: return &keys::kRefusedNotOpened;
    case Reason::NoVideo: return &keys::kRefusedNoVideo;
    case Reason::SoundOnly: return &keys::kRefusedSoundOnly;
    case Reason::NoStreamInfo: return &keys::kRefusedNoStreamInfo;
    case Reason::NoMemory: return &keys::kErrorNoMemory;
    case Reason::NoPictureDecoder:
    case Reason::DecoderFailed: return &keys::kRefusedNoDecoder;
    case Reason::BadStart: return &keys::kRefusedBadStart;
    case Reason::NoPicture: return &keys::kFailNoPicture;
    case Reason::NoSound: return &keys::kErrorNoSound;
    case Reason::NothingEncoded: return &keys::kErrorNothingEncoded;
    case Reason::Playlist: return &keys::kRefusedPlaylist;
    case Reason::InputShrank: return &keys::kErrorInputOutput;
    case Reason::None:
    case Reason::StoppedEmpty: break;
  }
  return nullptr;
}

const presets::TextKey* step_key(FailureStep step) {
  switch (step) {
    case FailureStep::OpenInput: return &keys::kFailOpenInput;
    case FailureStep::OpenDecoders: return &keys::kFailNoPicture;
    case FailureStep::MakeOutput: return &keys::kFailMakeOutput;
    case FailureStep::SetUpEncoders: return &keys::kFailEncoder;
    case FailureStep::WriteOutput: return &keys::kFailWriteOutput;
    case FailureStep::PrepareConversion: return &keys::kFailPrepare;
    // A failure during the conversion itself has no step text, so entry_failure_text shows only
    // the cause.
    case FailureStep::None:
    case FailureStep::Convert: break;
  }
  return nullptr;
}

}  // namespace

std::string refusal_text(const Refusal& refusal) {
  const presets::TextKey* key = reason_key(refusal.reason);
  return key ? text(*key) : std::string();
}

std::string error_text(int error) {
  // Codes that own_reason maps to a reason with words are settled here; the rest fall through to
  // the switch.
  if (const presets::TextKey* key = reason_key(own_reason(error))) return text(*key);
  // On POSIX systems AVERROR negates errno, so ENOENT arrives as -2 on Linux. A positive errno
  // would match none of the AVERROR cases and end in the default with its bare number.
  switch (error) {
    case AVERROR(ENOENT): return text(keys::kErrorNotFound);
    case AVERROR(EACCES):
    case AVERROR(EPERM): return text(keys::kErrorNoAccess);
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
    case AVERROR(EFBIG): return text(keys::kErrorNoSpace);
    case AVERROR(EROFS): return text(keys::kErrorReadOnly);
    case AVERROR(ENOMEM): return text(keys::kErrorNoMemory);
    case AVERROR(EIO): return text(keys::kErrorInputOutput);
    case AVERROR(EISDIR): return text(keys::kRefusedFolder);
    case AVERROR(ENAMETOOLONG): return text(keys::kErrorNameTooLong);
    case AVERROR_INVALIDDATA: return text(keys::kErrorInvalidData);
    case AVERROR_DECODER_NOT_FOUND: return text(keys::kRefusedNoDecoder);
    default: return with_number(keys::kErrorOther, error);
  }
}

std::string entry_failure_text(const EntryFailure& failure) {
  if (failure.step == FailureStep::None) return {};
  const presets::TextKey* step = step_key(failure.step);
  const std::string cause = error_text(failure.error);
  // Step and cause can share one text: OpenDecoders and Reason::NoPicture both use kFailNoPicture.
  // Without the comparison the sentence would appear twice, joined by a colon.
  if (!step || text(*step) == cause) return cause;
  return text(*step) + ": " + cause;
}

std::string folder_fault_text(FolderFault fault) {
  switch (fault) {
    case FolderFault::Empty: return text(keys::kChooseOutputFolder);
    // The limit itself goes into the message, so the text stays right when kMaxPathBytes changes.
    case FolderFault::TooLong: return with_number(keys::kFolderPathTooLong, kMaxPathBytes);
    case FolderFault::Missing: return text(keys::kFolderMissingMessage);
    case FolderFault::NotFolder: return text(keys::kFolderIsFile);
    case FolderFault::NotWritable: return text(keys::kNoWriteAccessMessage);
    case FolderFault::None: break;
  }
  return {};
}

std::string open_failure_text(int result) {
  switch (result) {
    case platform::kOpenNotFound:
    case 3: return text(keys::kErrorNotFound);
    case platform::kOpenNoHandler: return text(keys::kOpenNoHandler);
    default: return with_number(keys::kErrorOther, result);
  }
}

}  // namespace corvane
