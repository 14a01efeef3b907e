/*
 * Looks for an output that already holds an input's conversion by walking the plain name and then
 * its numbered ones. Checks on the output's summary come before the input's record is made. A
 * match is put in claimed, so a later call with the same set passes over it.
 */
#include "engine/run/skip_done.h"

#include <algorithm>
#include <cmath>

#include "engine/output/freeform_tag.h"
#include "engine/output/output_names.h"
#include "engine/output/source_record.h"

namespace corvane {

bool length_matches(double output_seconds, double source_seconds) {
  if (source_seconds <= 0) return true;
  // The one second rules up to a 100 s source; a 600 s one allows 6 s either way.
  return std::fabs(output_seconds - source_seconds) <= std::max(1.0, source_seconds * 0.01);
}

bool holds_conversion(const std::string& output, const std::string& wanted, double source_seconds) {
  const Mp4Summary summary = read_mp4_summary(output, kSourceRecordTag);
  return summary.whole && summary.tag == wanted && length_matches(summary.seconds, source_seconds);
}

std::optional<std::string> converted_output(const std::string& plain, const std::string& input_path,
                                            double source_seconds, const BatchTargets& targets,
                                            std::set<std::string>& claimed) {
  std::optional<std::string> wanted;  // the input's record, made once it is needed
  bool read_input = false;
  for (long n = -1;; ++n) {
    const std::string candidate = numbered_output_path(plain, n);
    if (!path_exists(candidate)) {
      if (n < 0) continue;  // the plain name removed: later runs' names may still hold it
      return std::nullopt;
    }
    // A claimed name does not end the search: the numbers after it are still tried.
    if (claimed.count(candidate) > 0) continue;
    const Mp4Summary summary = read_mp4_summary(candidate, kSourceRecordTag);
    if (!summary.whole || !summary.tag || !length_matches(summary.seconds, source_seconds)) continue;
    if (!read_input) {
      wanted = source_record(input_path, targets);
      read_input = true;
    }
    // Without a record no candidate can match, so the search ends here.
    if (!wanted) return std::nullopt;
    if (*summary.tag == *wanted) {
      claimed.insert(candidate);
      return candidate;
    }
  }
}

}  // namespace corvane
