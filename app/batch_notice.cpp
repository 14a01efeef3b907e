/*
 * Fills two counts into a notice text in one pass, so inserted digits are never scanned again.
 */
#include "app/batch_notice.h"

namespace corvane {

std::string batch_notice(const std::string& pattern, int converted, int failed) {
  std::string notice;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
      // The increment skips the digit; a % before anything else is copied unchanged.
      notice += std::to_string(pattern[++i] == '1' ? converted : failed);
    } else {
      notice += pattern[i];
    }
  }
  return notice;
}

}  // namespace corvane
