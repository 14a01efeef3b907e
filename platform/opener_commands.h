#pragma once
// How the desktop's default action is started for a folder, file or address:
// the programs to try, each with its argument list (never through a shell).
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// Results of an open: above 32 is success; 2 when a local file or folder is
// not found; 31 when nothing handles it.
inline constexpr int kOpenSucceeded = 42;
inline constexpr int kOpenNotFound = 2;
inline constexpr int kOpenNoHandler = 31;

// The argument lists that open target with the desktop's default action, in
// the order to try them: the desktop's URL handler (xdg-open) first, then the
// registered web-page handler: the desktop's default browser ($BROWSER
// entries, then x-www-browser, sensible-browser). An address ("www." names
// are made web addresses) goes as it is, a local file or folder by its
// absolute path; nothing when it is not there.
std::optional<std::vector<std::vector<std::string>>> opener_commands(const std::string& target);

// A handler's command line cut just before the first "%1" that stands between
// double quotes (the opening quote goes too), else just before the first
// "%1"; a line with neither stays whole.
std::string cut_handler_command(const std::string& command_line);

// The argument list that starts a handler's command line for target: the line
// cut as above and split into words (double quotes group words), then the
// target as one argument of its own; a word holding "%s" takes the target in
// its place instead. Empty when the line holds no program.
std::vector<std::string> handler_arguments(const std::string& command_line,
                                           const std::string& target);

}  // namespace corvane::platform
