#!/usr/bin/env bash
# The window's autosave as a person lives with it: a survey in the default
# file of the user's data folder, the window killed (SIGKILL) after an
# autosave, the next start offers the survey, continuing it and ending with
# SIGTERM (a logout) gives the same survey as one run over all the bytes.
#
#   window_autosave.sh ZENITRAX ZENITRAX_CLI PTYFEEDER
set -uo pipefail
app=$1 cli=$2 feeder=$3
source "$(dirname "$0")/../support/testlib.sh"
{ command -v Xvfb && command -v xdotool; } >/dev/null || skip "needs Xvfb and xdotool"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# On a display the toolkit starts the system's message bus library, which
# keeps a buffer to the end; the leak checker of the sanitizer build is told.
echo "leak:libdbus-1.so" >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
autosave="$XDG_DATA_HOME/zenitrax/autosave.zsv"

# A quarter of an hour of the simulated receiver, cut in two at a line.
"$cli" simulate --hours 0.25 --seed 11 --output "$work/all.nmea" || fail "simulate"
lines=$(wc -l <"$work/all.nmea")
head -n $((lines / 2)) "$work/all.nmea" >"$work/part1.nmea"
tail -n +$((lines / 2 + 1)) "$work/all.nmea" >"$work/part2.nmea"
# The "$" after each part hands its last sentence on, as the next one of a live stream would.
{ cat "$work/part1.nmea"; printf '$'; } >"$work/feed1"
{ cat "$work/part2.nmea"; printf '$'; } >"$work/feed2"

feed() { # RECORDING NAME: a feeder on a new pseudo-terminal; sets $device
  "$feeder" "$1" "$work/$2.start" "$work/$2.done" >"$work/$2.pty" &
  pids+=("$!")
  waitfor 10 test -s "$work/$2.pty" || fail "no pseudo-terminal"
  device=$(head -n1 "$work/$2.pty")
}

# First run, offscreen: part 1, one autosave a minute after the start, then SIGKILL.
feed "$work/feed1" one
QT_QPA_PLATFORM=offscreen "$app" --com "1=$device" --autosave-minutes 1 >"$work/run1.log" 2>&1 &
run1=$!
pids+=("$run1")
touch "$work/one.start"
waitfor 60 test -e "$work/one.done" || fail "part 1 was not taken from the line"
waitfor 90 test -s "$autosave" || fail "no autosave in the user's data folder"
waitfor 10 test ! -e "$autosave-journal"
kill -KILL "$run1"
wait "$run1" 2>/dev/null
"$cli" replay --save-resume "$work/part1.skl" "$work/feed1" >/dev/null || fail "replay part 1"
"$cli" replay --survey "$autosave" --save-resume "$work/killed.skl" >/dev/null
cmp -s "$work/killed.skl" "$work/part1.skl"
check $? "the autosave after a kill holds what came before it"

# Second run, on a display: the offer is taken, part 2 follows, SIGTERM ends it.
startxvfb 1024x900x24
feed "$work/feed2" two
"$app" --com "1=$device" >"$work/run2.log" 2>&1 &
run2=$!
pids+=("$run2")
waitfor 20 grep -q "holds a survey of" "$work/run2.log"
check $? "the next start offers the survey: $(cat "$work/run2.log")"
offer=""
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
findoffer() { # the smaller of the two windows named Zenitrax
  local id
  for id in $(xdotool search --onlyvisible --name '^Zenitrax$'); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -lt 700 ] && offer=$id && return 0
  done
  return 1
}
waitfor 20 findoffer || fail "no offer on the screen"
xdotool windowfocus --sync "$offer" key alt+c
waitfor 10 bash -c "! xdotool search --onlyvisible --name '^Zenitrax\$' | grep -qx '$offer'" ||
  fail "the offer stayed open"
touch "$work/two.start"
# Done once the window has taken every byte and the line has been quiet for
# half a second: the poll ticks of that time have handed it all on.
waitfor 60 test -e "$work/two.done" || fail "part 2 was not taken from the line"
kill -TERM "$run2"
waitfor 20 testlib_ended "$run2" || fail "SIGTERM did not close the window"
wait "$run2"
check $? "the window closed by SIGTERM exits 0: $(cat "$work/run2.log")"

"$cli" replay --save-resume "$work/one-run.skl" --stats "$work/part1.nmea" "$work/part2.nmea" >"$work/one-run.stats"
"$cli" replay --survey "$autosave" --save-resume "$work/continued.skl" --stats >"$work/continued.stats"
cmp -s "$work/continued.skl" "$work/one-run.skl"
check $? "the continued survey's grids equal one run's"
grep -E '^(satellites|signals|time_span|completeness):' "$work/one-run.stats" >"$work/one-run.lines"
grep -E '^(satellites|signals|time_span|completeness):' "$work/continued.stats" >"$work/continued.lines"
cmp -s "$work/continued.lines" "$work/one-run.lines"
check $? "the continued signal-aware survey equals one run's: $(diff "$work/one-run.lines" "$work/continued.lines")"
finish
