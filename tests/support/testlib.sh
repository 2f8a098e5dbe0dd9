# shellcheck shell=bash
# The harness every script test sources first thing:
#
#   source "$(dirname "$0")/../support/testlib.sh"
#
# It gives the script a work folder, $work, removed at the end together with
# the processes listed in the array pids; set work=DIR before sourcing to use
# DIR instead (emptied first and kept, for files to look at afterwards). Then:
#   check STATUS MESSAGE  counts a check: passed when STATUS is 0, else prints
#                         "FAILED: MESSAGE". The status comes first so that a
#                         command substitution in the message cannot replace $?.
#   fail MESSAGE          a failure after which nothing else can be checked:
#                         prints it and the count, and ends the script.
#   waitfor SECONDS COMMAND [ARGUMENT...]
#                         runs COMMAND until it succeeds; status 1 once SECONDS
#                         (whole seconds) have passed. A wait polls for the fact it needs: a
#                         fixed sleep is a flaky test on a loaded machine.
#   skip REASON           ends the script as skipped (status 77).
#   atexit FUNCTION       runs FUNCTION at the end, before the processes are
#                         ended and $work is removed (last added, first run).
#   finish                prints "N passed, N failed"; status 1 if any failed.
#   simulatepty CLI [SIMULATE OPTION...]
#                         starts CLI simulate --pty, sets $pty to its device and
#                         $server to its process id.
#   waitfile PATH SECONDS
#                         waits for PATH to hold something; ends the script
#                         as failed when it does not within SECONDS.
#   startxvfb SIZE        starts an X server of the script's own (SIZE as
#                         WIDTHxHEIGHTxDEPTH) and exports DISPLAY for it; ends
#                         the script as failed when the server does not come up.
#   waitpopup SECONDS [ID]
#                         waits for a menu of the window to be shown (a window
#                         of X class zenitrax that no window manager handles:
#                         override-redirect), other than window ID; sets
#                         $popup to it. Status 1 when none is shown within SECONDS.
#   heldback LOG FULL     whether LOG holds all of the log FULL but its last
#                         sentence: what a live run has logged while that
#                         sentence waits for the "$" of the next.

if [ -n "${work:-}" ]; then
  rm -rf "$work"
  mkdir -p "$work"
  testlib_keepwork=1
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/zenitrax-test.XXXXXX")
  testlib_keepwork=""
fi
pids=()
testlib_atexit=()
passes=0
failures=0

check() {
  if [ "$1" -eq 0 ]; then
    passes=$((passes + 1))
  else
    echo "FAILED: $2"
    failures=$((failures + 1))
  fi
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ] || exit 1
  exit 0
}

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
  finish
}

skip() {
  echo "skipped: $*"
  exit 77
}

atexit() { testlib_atexit+=("$1"); }

waitfor() {
  local seconds=$1
  shift
  # Microseconds since the epoch, without a process per poll.
  local deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
  until "$@"; do
    [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Whether a process has ended (a zombie not yet waited for has).
testlib_ended() {
  local stat
  { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 0
  stat=${stat##*) }
  [[ $stat == Z* ]]
}

testlib_ptyknown() {
  pty=$(head -n 1 "$work/simulatepty.txt" 2>/dev/null)
  [ -n "$pty" ]
}

simulatepty() {
  local cli=$1
  shift
  : >"$work/simulatepty.txt"
  "$cli" simulate --pty "$@" >"$work/simulatepty.txt" &
  server=$!
  pids+=("$server")
  pty=""
  waitfor 10 testlib_ptyknown
}

waitfile() { waitfor "$2" test -s "$1" || fail "$1 did not appear"; }

startxvfb() {
  exec 5>"$work/display"
  Xvfb -displayfd 5 -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=("$!")
  waitfor 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

testlib_popupshown() {
  local id
  for id in $(xdotool search --onlyvisible --class '^zenitrax$' 2>/dev/null); do
    [ "$id" != "$testlib_oldpopup" ] || continue
    # Not the window type: a menu made anew after a dialog is typed a normal window.
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      popup=$id
      return 0
    fi
  done
  return 1
}

waitpopup() {
  testlib_oldpopup=${2:-}
  # shellcheck disable=SC2034 # for the script that sourced this file
  popup=""
  waitfor "$1" testlib_popupshown
}

heldback() {
  local last
  last=$(grep -abo '\$' "$2" 2>/dev/null | tail -n 1 | cut -d: -f1)
  [ -n "$last" ] && [ -e "$1" ] && head -c "$last" "$2" | cmp -s - "$1"
}

# Runs the functions given to atexit, asks each listed process to stop, ends
# any that has not after two seconds (a simulator blocked writing to a
# terminal nobody reads), then removes $work.
testlib_cleanup() {
  set +e
  local pid i
  for ((i = ${#testlib_atexit[@]} - 1; i >= 0; i--)); do "${testlib_atexit[i]}"; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do waitfor 2 testlib_ended "$pid" || kill -KILL "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$testlib_keepwork" ] || rm -rf "$work"
}
trap testlib_cleanup EXIT
