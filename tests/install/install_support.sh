# What the install and package tests share: failing with a reason, waiting
# for a condition while a process runs, the files an install holds, and a
# session bus of their own. Sourced by them once they have made $work.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the command until it succeeds while the process runs; false when the
# process ends or LIMIT seconds pass first without it.
# usage: wait_while_running PID LIMIT COMMAND...
wait_while_running() {
  local pid=$1 end=$((SECONDS + $2))
  shift 2
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
      "$@"
      return
    fi
    sleep 0.1
  done
}

install_lists=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The files an install under PREFIX (such as usr) holds, as find prints them
# from the stage: the command-line program's, and with "window" the window
# program's too.
# usage: expected_files PREFIX [window]
expected_files() {
  local lists=("$install_lists/cli_files.txt")
  [ "${2:-}" != window ] || lists+=("$install_lists/window_files.txt")
  sed "s|^|./$1/|" "${lists[@]}" | LC_ALL=C sort
}

# The files and links under a folder, as find prints them from there, sorted.
files_under() { (cd "$1" && find . -type f -o -type l | LC_ALL=C sort); }

# The window program asks the session bus for the desktop's services (the
# accessibility bridge among them). Where dbus-daemon is installed, it gets a
# bus of its own that ends with the test, as a desktop session gives it; a
# bus of the caller's, or one libdbus starts itself, is never used. Sets bus
# to the daemon's process.
bus=
start_session_bus() {
  local daemon
  daemon=$(command -v dbus-daemon) && [ -x "$daemon" ] || return 0
  "$daemon" --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
  bus=$!
  wait_while_running "$bus" 60 test -s "$work/bus" || fail "dbus-daemon did not start: $(cat "$work/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# The manual page is compressed troff whose title names the program.
# usage: check_manual_page FILE NAME
check_manual_page() {
  zcat "$1" | grep -q "^\.TH ${2^^} 1" || fail "manual page $2"
}

# Loaded into bash, the completion is bound to corvane-cli and offers the
# preset picture sizes after --size.
# usage: check_completion FILE
check_completion() {
  local offered
  # shellcheck disable=SC2016
  offered=$(bash -c 'source "$1" || exit 1
    function=$(complete -p corvane-cli | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    [ -n "$function" ] || exit 1
    COMP_WORDS=(corvane-cli --size ""); COMP_CWORD=2
    "$function" && printf "%s\n" "${COMPREPLY[@]}"' bash "$1") || fail "bash completion: does not load"
  grep -qx 1280x720 <<<"$offered" || fail "bash completion: after --size it offers '$offered'"
}
