#!/usr/bin/env bash
# The Debian package made from the build tree (cpack -G DEB) holds the files
# of an install under /usr, owned by root with the usual modes, and depends on
# the libraries the programs link and on what they start, each satisfied by a
# package of this machine. Where lintian is installed, it finds no error or
# warning.
# usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1

work=$(mktemp -d)
source "$(dirname "$0")/install_support.sh"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
packages=("$work"/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "cpack made ${packages[*]}"
package=${packages[0]}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ "$(basename "$package")" = "corvane_${version}_$(dpkg --print-architecture).deb" ] || fail "package name $package"

# ---- the files ----
dpkg-deb -x "$package" "$work/root"
diff <(files_under "$work/root") <(expected_files usr window) || fail "the package's files differ from the expected list"
# Folders and programs rwxr-xr-x, the rest rw-r--r--, all root's.
dpkg-deb -c "$package" | awk '
  $2 != "root/root" { print "owner " $2 ": " $6; bad = 1 }
  $1 ~ /^d/ || $6 ~ /^\.\/usr\/bin\// { if ($1 !~ /^.rwxr-xr-x$/) { print "mode " $1 ": " $6; bad = 1 }; next }
  $1 != "-rw-r--r--" { print "mode " $1 ": " $6; bad = 1 }
  END { exit bad }' || fail "owners or modes in the package"

# ---- what it asks for ----
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = corvane ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Recommends)" = fonts-noto-cjk ] || fail "Recommends: $(field Recommends)"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//')
for needed in 'libavcodec[0-9]+' 'libavformat[0-9]+' 'libavutil[0-9]+' 'libswscale[0-9]+' 'libswresample[0-9]+' \
              libqt6core6 libqt6gui6 libqt6widgets6 libc6 'libstdc\+\+6' sensible-utils; do
  grep -Eq "^$needed( |$)" <<<"$depends" || fail "Depends has no $needed: $(field Depends)"
done
# Every dependency is met by what this machine has installed.
while read -r name relation wanted; do
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "Depends on $name, which is no installed package"
  [ -z "$relation" ] || dpkg --compare-versions "$installed" "${relation#(}" "${wanted%)}" ||
    fail "Depends on $name $relation $wanted; this machine has $installed"
done <<<"$depends"

# ---- lintian ----
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
else
  echo "lintian is not installed: not run"
fi
echo "package: ok"
