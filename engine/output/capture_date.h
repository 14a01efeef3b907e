#pragma once
// The capture date as an MP4 can hold it: its date fields count unsigned
// 32-bit seconds from 1904 (FFmpeg's MP4 writer chooses their 64-bit form
// only for very long files), so a date before 1904 or after early 2040
// would wrap round to another one.
#include <string>

namespace corvane {

// Whether an ISO 8601 date text ("2021-06-01T10:00:00Z") is before 1904 or
// after 2040-02-06 06:28:15 UTC. Text that is no date is not (the writer
// reads it as none).
bool outside_mp4_dates(const std::string& text);

}  // namespace corvane
