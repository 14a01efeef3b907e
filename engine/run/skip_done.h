#pragma once
// Files already converted, found before a batch starts: an input whose output
// at its planned place (the plain name or a "(n)" one from earlier runs) is
// whole and carries the record of this input at these targets is left out.
// Only outputs that exist are read (a few KB of their boxes each), and the
// input's record is made only when one of them carries a record at all.
#include <optional>
#include <set>
#include <string>

#include "engine/run/batch.h"

namespace corvane {

// How near an output's length must be to its source's: a second, or 1 % of a
// long source.
bool length_matches(double output_seconds, double source_seconds);

// True when output is whole, of about source_seconds and carries wanted, the
// record of its input at the batch's targets (source_record.h).
bool holds_conversion(const std::string& output, const std::string& wanted, double source_seconds);

// The output that already holds input_path converted to targets: the first of
// plain, plain with "(0)", "(1)", ... (up to the first missing numbered one)
// that is whole, of about source_seconds (not checked when 0) and made from
// this input at these targets, and not in claimed; it is added to claimed.
// Nothing when the input is to be converted.
std::optional<std::string> converted_output(const std::string& plain, const std::string& input_path,
                                            double source_seconds, const BatchTargets& targets,
                                            std::set<std::string>& claimed);

}  // namespace corvane
