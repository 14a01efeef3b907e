#pragma once
// Times as the program writes them, one function for each way: durations as
// the file list shows them (HH:MM:SS.mmm), the window's progress times
// (HH:MM:SS) and the command line's (H:MM:SS or M:SS).
#include <cstdint>
#include <string>

namespace corvane {

// 5025123 ms -> "01:23:45.123"; hours keep growing past 99 ("100:00:00.000").
std::string format_duration_ms(int64_t ms);

// The inverse, lenient: each field is read as digits from its first
// character; an empty or non-numeric field counts 0. "00:03:25.040" -> 205040.
int64_t parse_duration_ms(const std::string& text);

// Whole seconds, rounded down, as HH:MM:SS: 53.9 -> "00:00:53"; hours keep
// growing past 99; 0 and below -> "00:00:00". Callers round first as they need.
std::string format_hms(double seconds);

// Seconds rounded to the nearest whole one: "1:02:03" from an hour on, "2:03"
// below; 0 and below -> "0:00".
std::string format_short_clock(double seconds);

}  // namespace corvane
