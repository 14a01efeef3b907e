#pragma once
// Real files from Debian packages, unpacked (never installed) once per build
// tree: the package is fetched with apt-get download and opened with
// dpkg-deb -x. Where it is installed, its own file is used.
#include <string>

namespace corvane::test {

// The file at `path` (as installed, "/usr/share/...") of `package`; empty
// when the package cannot be had (no network, no apt-get).
std::string debian_file(const std::string& package, const std::string& path);

}  // namespace corvane::test
