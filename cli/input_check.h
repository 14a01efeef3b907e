#pragma once
// Probes each input the way the file list does and says why one is refused.
#include <string>

#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane::cli {

// Runs the media probe on path; the results stay in job. Returns the reason
// the file list would refuse the file (the system's own where the file cannot
// be read at all), or an empty text when it is accepted.
std::string probe_input(const std::string& path, JobRecord& job, EngineGlobals& globals = engine_globals());

// The probed file's line for --probe: path, extension, duration, size,
// bit rate, frame rate and profile, separated by tabs.
std::string probe_line(const std::string& path, const JobRecord& job);

// The same as one JSON object, with the texts as the file list shows them, the
// duration, picture size and the sound's sample rate and channels as numbers
// (0 for a file without sound).
std::string probe_json(const std::string& path, const JobRecord& job);

}  // namespace corvane::cli
