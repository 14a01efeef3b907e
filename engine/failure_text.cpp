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

}  // namespace corvane
