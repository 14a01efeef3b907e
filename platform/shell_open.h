#pragma once
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// Results of an open: above 32 is success.
inline constexpr int kOpenSucceeded = 42;
inline constexpr int kOpenNotFound = 2;
inline constexpr int kOpenNoHandler = 31;

// Opens a folder, file or address with the desktop's default action, started
// with an argument list (never through a shell). Above 32 is success; 2 when a
// local file or folder is not found; 31 when nothing handles it.
//
// The desktop's URL handler (xdg-open on PATH) is tried first; when it is
// missing or cannot be started, the registered web-page handler: here the
// desktop's default browser ($BROWSER entries, then x-www-browser,
// sensible-browser). Started programs are detached and never waited for.
int shell_open(const std::string& target);

// The argument lists that open target, in the order shell_open tries them:
// xdg-open first, then the browsers. Nothing when target is a local file or
// folder that is not there.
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

// Starts argv detached from this process (its own session, never waited for,
// its standard streams on /dev/null). True when the program was found and started.
bool start_detached(const std::vector<std::string>& argv);

}  // namespace corvane::platform
