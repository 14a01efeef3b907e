/*
 * Turns the result code of a failed open into wording for the user: a switch picks a fixed line,
 * and the second function puts a heading and a blank line before it. The texts carry their own
 * line breaks.
 */
#include "controls/hyperlink_error_text.h"

std::string hyperlink_error_line(int code) {
  switch (code) {
    case 0: return "The operating system is out\nof memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied\naccess to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred. ";
    case 27: return "The filename association is\nincomplete or invalid.";
    case 28: return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not\nbe completed because other DDE transactions\n"
             "were being processed.";
    case 31: return "There is no application associated\nwith the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    // The number is kept in the text, so a code with no case can still be told apart: 4 gives
    // "Unknown Error (4) occurred."
    default: return "Unknown Error (" + std::to_string(code) + ") occurred.";
  }
}

std::string hyperlink_error_message(int code) {
  return "Unable to open hyperlink:\n\n" + hyperlink_error_line(code);
}
