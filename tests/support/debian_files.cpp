/*
 * Looks for a package's file in the cheapest place first: the installed copy, then one unpacked
 * earlier, then a fresh download.
 */
#include "debian_files.h"

#include <filesystem>

#include "run_program.h"

namespace corvane::test {

std::string debian_file(const std::string& package, const std::string& path) {
  if (std::filesystem::is_regular_file(path)) return path;
  const std::filesystem::path folder = std::filesystem::path(CORVANE_FIXTURE_DIR) / "debian" / package;
  // path begins with a slash, so it is joined to "root" as text; the path operator / would drop
  // folder before an absolute path.
  const std::string unpacked = (folder / ("root" + path)).string();
  if (std::filesystem::is_regular_file(unpacked)) return unpacked;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const ProgramResult fetched = run_program(
      "/bin/sh", {"-c", "cd \"$0\" && apt-get download \"$1\" && dpkg-deb -x \"$1\"_*.deb root && rm -f \"$1\"_*.deb",
                  folder.string(), package});
  return fetched.exit_code == 0 && std::filesystem::is_regular_file(unpacked) ? unpacked : std::string();
}

}  // namespace corvane::test
