/*
 * Builds the words that tell how a batch ended by putting counts and file names in place of
 * numbered marks in patterns; the counts go through one shared helper, and the pieces are joined
 * with single spaces.
 */
#include "app/batch_notice.h"

#include <initializer_list>

namespace corvane {
namespace {

// pattern with %1, %2, ... replaced by the numbers in turn; other % signs stay.
std::string fill_counts(const std::string& pattern, std::initializer_list<int> counts) {
  std::string filled;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The digit after a % becomes a zero-based index: with counts {5, 3}, %2 gives index 1 and so
    // the text "3". A character below '1' wraps to a huge number and, like a % at the very end,
    // fails the range check and stays as it is.
    const std::size_t number = i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : counts.size();
    if (pattern[i] == '%' && number < counts.size()) {
      filled += std::to_string(counts.begin()[number]);
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

}  // namespace

std::string batch_notice(const std::string& pattern, int converted, int failed) {
  return fill_counts(pattern, {converted, failed});
}

std::string batch_summary(const std::string& pattern, const std::string& failed_pattern, int done, int failed,
                          int stopped, const std::vector<std::string>& failed_names) {
  std::string summary = fill_counts(pattern, {done, failed, stopped});
  if (failed_names.empty()) return summary;
  std::string names;
  for (const std::string& name : failed_names) names += (names.empty() ? "" : ", ") + name;
  std::string tail = failed_pattern;
  const std::size_t at = tail.find("%1");
  if (at != std::string::npos) tail.replace(at, 2, names);
  return summary + " " + tail;
}

std::string with_skipped_count(const std::string& text, const std::string& pattern, int skipped) {
  if (skipped <= 0) return text;
  return text + (text.empty() ? "" : " ") + fill_counts(pattern, {skipped});
}

}  // namespace corvane
