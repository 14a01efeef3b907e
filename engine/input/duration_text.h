#pragma once
// Durations as the file list shows them: HH:MM:SS.mmm.
#include <cstdint>
#include <string>

namespace corvane {

// 5025123 ms -> "01:23:45.123"; hours keep growing past 99 ("100:00:00.000").
std::string format_duration_ms(int64_t ms);

// The inverse, lenient: each field is read as digits from its first
// character; an empty or non-numeric field counts 0. "00:03:25.040" -> 205040.
int64_t parse_duration_ms(const std::string& text);

}  // namespace corvane
