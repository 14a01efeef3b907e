#include "app/interface_reasons.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

#include "engine/input/probe.h"
#include "platform/shell_open.h"
#include "presets/text_catalogue.h"
#include "presets/text_keys.h"

namespace corvane {
namespace {

namespace keys = presets::text_keys;

const std::string& text(const presets::TextKey& key) { return presets::text_catalogue().text(key); }

std::string with_number(const presets::TextKey& key, int number) {
  std::string result = text(key);
  const size_t at = result.find("%1");
  if (at != std::string::npos) result.replace(at, 2, std::to_string(number));
  return result;
}

// What stat and access say about path; nothing when it is a readable regular file.
const presets::TextKey* unreadable_key(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? &keys::kRefusedMissing : &keys::kRefusedNoAccess;
  if (S_ISDIR(info.st_mode)) return &keys::kRefusedFolder;
  if (!S_ISREG(info.st_mode)) return &keys::kRefusedSpecial;
  if (::access(path.c_str(), R_OK) != 0) return &keys::kRefusedNoAccess;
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
    case FailureStep::None:
    case FailureStep::Convert: break;
  }
  return nullptr;
}

}  // namespace

std::string refusal_text(const std::string& path, int probe_result, const JobRecord& job) {
  if (const presets::TextKey* key = unreadable_key(path)) return text(*key);
  switch (probe_result) {
    case 0: return job.range_start_us < 0 ? text(keys::kRefusedBadStart) : std::string();
    case kProbeNoVideo: return text(keys::kRefusedNoVideo);
    case kProbeNoStreamInfo: return text(keys::kRefusedNoStreamInfo);
    case kProbeNoMemory: return text(keys::kErrorNoMemory);
    default: return text(keys::kRefusedNoDecoder);
  }
}

std::string error_text(int error) {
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
    case AVERROR_INVALIDDATA: return text(keys::kErrorInvalidData);
    case AVERROR_DECODER_NOT_FOUND: return text(keys::kRefusedNoDecoder);
    case kErrorNotRegularFile: return text(keys::kRefusedSpecial);
    case kErrorNoPicture: return text(keys::kFailNoPicture);
    case kErrorNoSound: return text(keys::kErrorNoSound);
    case kErrorNothingEncoded: return text(keys::kErrorNothingEncoded);
    default: return with_number(keys::kErrorOther, error);
  }
}

std::string entry_failure_text(const EntryFailure& failure) {
  if (failure.step == FailureStep::None) return {};
  const presets::TextKey* step = step_key(failure.step);
  const std::string cause = error_text(failure.error);
  if (!step || text(*step) == cause) return cause;
  return text(*step) + ": " + cause;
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
