#include "engine/run/failure_text.h"

#include <sys/mman.h>

namespace corvane {
namespace {

// What any conversion needs at least; a process that cannot map this much
// more has run out of memory.
constexpr size_t kSpareBytes = 64 * 1024 * 1024;

bool memory_short() {
  void* spare = ::mmap(nullptr, kSpareBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (spare == MAP_FAILED) return true;
  ::munmap(spare, kSpareBytes);
  return false;
}

}  // namespace

int memory_cause(int error) {
  if (error != AVERROR_EXTERNAL && error != AVERROR(EAGAIN)) return error;
  return memory_short() ? AVERROR(ENOMEM) : error;
}

std::string failure_text(int error) {
  switch (error) {
    case kErrorNotRegularFile:
      return "not a regular file";
    case kErrorNoPicture:
      return "no decodable picture";
    case kErrorNoSound:
      return "the sound cannot be converted";
    case kErrorNothingEncoded:
      return "nothing could be converted";
    case kErrorStoppedEmpty:
      return "stopped before anything was converted";
    case AVERROR(ENOMEM):
      return "out of memory";
    default: {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      if (av_strerror(error, text, sizeof text) < 0) return "error " + std::to_string(error);
      return text;
    }
  }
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
    case FailureStep::Convert: return failure_text(failure.error);
  }
  return failure_text(what, failure.error);
}

}  // namespace corvane
