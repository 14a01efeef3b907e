#pragma once
// Why something failed, in the interface language: a file the list refused, a
// conversion that failed, a folder or file the desktop could not open.
#include <string>

#include "engine/run/failure_text.h"
#include "engine/run/job_record.h"

namespace corvane {

// Why the probe refused path: probe_result is what probe_media returned (the
// start time in job is looked at too). A file that cannot be read at all is
// told as such, whatever the probe said.
std::string refusal_text(const std::string& path, int probe_result, const JobRecord& job);

// "cannot open the input: no such file or folder"; the cause alone for a
// failure during the conversion itself.
std::string entry_failure_text(const EntryFailure& failure);

// The cause of an error code of the engine, FFmpeg or the system.
std::string error_text(int error);

// Why the desktop could not open something (its result, 32 or below).
std::string open_failure_text(int result);

}  // namespace corvane
