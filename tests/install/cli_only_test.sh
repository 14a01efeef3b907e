#!/usr/bin/env bash
# A build without the window program (CORVANE_BUILD_GUI=OFF, so no Qt) still
# installs corvane-cli with its manual page, its bash completion and the
# package's doc files, and nothing of the window program's.
# usage: cli_only_test.sh SOURCE_DIR GENERATOR CXX_COMPILER
set -euo pipefail
source_dir=$1
generator=$2
compiler=$3

work=$(mktemp -d)
source "$(dirname "$0")/install_support.sh"
trap 'rm -rf "$work"' EXIT

tree=$work/build
cmake -S "$source_dir" -B "$tree" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$compiler" -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_TESTS=OFF >"$work/build.log" 2>&1 &&
  cmake --build "$tree" >>"$work/build.log" 2>&1 || fail "the build: $(tail -n 30 "$work/build.log")"

stage=$work/stage
DESTDIR=$stage cmake --install "$tree" --prefix /usr >"$work/install.log"
diff <(files_under "$stage") <(expected_files usr) || fail "installed files differ from the expected list"

prefix=$stage/usr
check_manual_page "$prefix/share/man/man1/corvane-cli.1.gz" corvane-cli
check_completion "$prefix/share/bash-completion/completions/corvane-cli"
version=$("$prefix/bin/corvane-cli" --version) || fail "corvane-cli --version: $version"
[[ $version == corvane-cli* ]] || fail "corvane-cli --version says '$version'"
echo "command-line install: ok"
