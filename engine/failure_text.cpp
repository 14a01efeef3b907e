/*
 * Words a failure for the user in layers: a code alone, a code after a description, and a recorded
 * failure whose step chooses the description. The later overloads build on the first.
 */
#include "engine/failure_text.h"

namespace corvane {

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
    default: {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      // FFmpeg returns a negative value when it has no description for the code; the bare number
      // is shown then.
      if (av_strerror(error, text, sizeof text) < 0) return "error " + std::to_string(error);
      return text;
    }
  }
}

std::string failure_text(const std::string& what, int error) { return what + ": " + failure_text(error); }

std::string failure_text(const EntryFailure& failure) {
  const char* what = nullptr;
  // Each step must return or set what, since a null pointer must not reach the string built below.
  switch (failure.step) {
    case FailureStep::None: return {};
    case FailureStep::OpenInput: what = "cannot open the input"; break;
    case FailureStep::OpenDecoders: what = "no decodable picture"; break;
    case FailureStep::MakeOutput: what = "cannot make the output"; break;
    case FailureStep::SetUpEncoders: what = "the encoder refused"; break;
    case FailureStep::WriteOutput: what = "cannot write the output"; break;
    case FailureStep::PrepareConversion: what = "cannot prepare the conversion"; break;
    // The error's own text stands alone here; other failed steps give, for example, "cannot open
    // the input: not a regular file".
    case FailureStep::Convert: return failure_text(failure.error);
  }
  return failure_text(what, failure.error);
}

}  // namespace corvane
