#pragma once
// The capture date as an MP4 holds it: its date fields count unsigned
// seconds from 1904, in 32 bits (to early 2040) as FFmpeg's MP4 writer
// writes them for all but very long files, or in 64 bits in the boxes'
// second form, which the writer picks only by a file's length. A date
// before 1904 fits neither; one after 2040 only the second.
#include <cstdint>
#include <string>

namespace corvane {

enum class DateRoom {
  Short,   // fits the 32-bit fields (or is no date: the writer reads it as none)
  Wide,    // after 2040-02-06 06:28:15 UTC: needs the 64-bit fields
  Before,  // before 1904: fits no field
};

struct Mp4Date {
  DateRoom room = DateRoom::Short;
  int64_t seconds = 0;  // from 1904-01-01, rounded down as the writer rounds
};

// Where an ISO 8601 date text ("2021-06-01T10:00:00Z") stands.
Mp4Date mp4_date(const std::string& text);

}  // namespace corvane
