#include "platform/shell_open.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_system.h"

extern char** environ;

namespace corvane::platform {
namespace {

// "scheme:" with a scheme of two or more characters (so "C:" is not one).
bool has_url_scheme(const std::string& target) {
  const auto colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = target[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}

bool starts_with_www(const std::string& target) {
  if (target.size() < 4) return false;
  std::string head = target.substr(0, 4);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head == "www.";
}

// An absolute path, so a name such as "-x" can never read as an option.
std::string absolute_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_quotes = false;
  bool have_word = false;
  for (char c : line) {
    if (c == '"') {
      in_quotes = !in_quotes;
      have_word = true;
    } else if (!in_quotes && std::isspace(static_cast<unsigned char>(c))) {
      if (have_word) words.push_back(word);
      word.clear();
      have_word = false;
    } else {
      word += c;
      have_word = true;
    }
  }
  if (have_word) words.push_back(word);
  return words;
}

std::vector<std::string> browser_command_lines() {
  std::vector<std::string> lines;
  if (const char* browser = std::getenv("BROWSER")) {
    // $BROWSER is a colon-separated list of commands, tried in order.
    std::string list = browser;
    std::size_t start = 0;
    while (start <= list.size()) {
      const auto end = list.find(':', start);
      const std::string entry = list.substr(start, end == std::string::npos ? end : end - start);
      if (!entry.empty()) lines.push_back(entry);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  lines.push_back("x-www-browser");
  lines.push_back("sensible-browser");
  return lines;
}

}  // namespace

std::string cut_handler_command(const std::string& command_line) {
  auto cut = command_line.find("\"%1\"");
  if (cut == std::string::npos) cut = command_line.find("%1");
  return cut == std::string::npos ? command_line : command_line.substr(0, cut);
}

std::vector<std::string> handler_arguments(const std::string& command_line,
                                           const std::string& target) {
  std::vector<std::string> argv = split_words(cut_handler_command(command_line));
  if (argv.empty()) return argv;
  bool placed = false;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const auto at = argv[i].find("%s");
    if (at != std::string::npos) {
      argv[i].replace(at, 2, target);
      placed = true;
    }
  }
  if (!placed) argv.push_back(target);
  return argv;
}

bool start_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  // Everything the child needs is made before fork: it only spawns and exits.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // The program gets none of our standard streams: a file manager or browser
  // holding them would keep whoever reads our output waiting after we end.
  posix_spawn_file_actions_t streams;
  if (posix_spawn_file_actions_init(&streams) != 0) {
    posix_spawnattr_destroy(&attributes);
    return false;
  }
  posix_spawn_file_actions_addopen(&streams, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // A short-lived middle process starts the program and exits at once, so the
  // program is adopted by init and never left behind as a zombie of ours.
  const pid_t middle = ::fork();
  if (middle == 0) {
    pid_t program = 0;
    const int failed = posix_spawnp(&program, args[0], &streams, &attributes, args.data(), environ);
    ::_exit(failed ? 1 : 0);
  }
  posix_spawn_file_actions_destroy(&streams);
  posix_spawnattr_destroy(&attributes);
  if (middle < 0) return false;
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::vector<std::vector<std::string>>> opener_commands(const std::string& target) {
  std::string argument = target;
  if (starts_with_www(target)) {
    // The desktop reads "www." names as web addresses; so do we.
    argument = "http://" + target;
  } else if (!has_url_scheme(target)) {
    if (!file_exists(target)) return std::nullopt;
    argument = absolute_path(target);
  }
  std::vector<std::vector<std::string>> commands{{"xdg-open", argument}};
  for (const std::string& line : browser_command_lines()) {
    std::vector<std::string> argv = handler_arguments(line, argument);
    if (!argv.empty()) commands.push_back(std::move(argv));
  }
  return commands;
}

int shell_open(const std::string& target) {
  const auto commands = opener_commands(target);
  if (!commands) return kOpenNotFound;
  for (const std::vector<std::string>& argv : *commands) {
    if (start_detached(argv)) return kOpenSucceeded;
  }
  return kOpenNoHandler;
}

}  // namespace corvane::platform
