#pragma once
// Why a link could not be opened, from the result code of the open.
#include <string>

// The line for a result code, for example "The specified file was not found."
// for 2; "Unknown Error (<code>) occurred." for a code without a line.
std::string hyperlink_error_line(int code);

// "Unable to open hyperlink:\n\n" followed by the line for code.
std::string hyperlink_error_message(int code);
