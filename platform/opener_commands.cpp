#include "platform/opener_commands.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/file_system.h"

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

}  // namespace corvane::platform
