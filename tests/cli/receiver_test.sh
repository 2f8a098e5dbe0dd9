#!/usr/bin/env bash
# record and ports against receivers as they are: a silent line, a device
# another program holds, the line's speed, a damaged survey to continue, a log
# whose reader goes away, and a simulator that nobody reads.
#
#   receiver_test.sh ZENITRAX_CLI
source "$(dirname "$0")/../support/testlib.sh"
cli=$1

# A pseudo-terminal that stays silent: a simulator of no hours.
simulatepty "$cli" --hours 0 || fail "no simulator"
silent=$pty
"$cli" record --port "$silent" --duration 2 --save-resume "$work/silent.skl" >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ]
check $? "record that received no sentence exits 1 (was $status)"
grep -qF "No whole NMEA sentence from $silent for 2 s." "$work/err.txt" &&
  grep -qF "(1) a wrong speed: the line is at 4800 baud; --baud auto tries 9600, 38400, 115200, 19200, 57600" "$work/err.txt" &&
  grep -qF "(2) nothing is connected, or the receiver is off" "$work/err.txt"
check $? "the silence is told with its likely causes: $(cat "$work/err.txt")"
grep -qE "recorded 0 characters, 0 sentences .* from $silent in 2 s; survey saved to \"$work/silent.skl\"" "$work/err.txt" &&
  [ "$(stat -c %s "$work/silent.skl")" = 262088 ] && [ ! -s "$work/out.txt" ]
check $? "off a terminal the totals and the saved survey are told"

# Another program holds the device: ports names it; record's silence names it first.
# shellcheck disable=SC2217 # sleep reads nothing: it only holds the device open
sleep 60 <"$silent" &
holder=$!
pids+=("$holder")
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
heldbysleep() {
  "$cli" ports --com 1="$silent" >"$work/out.txt" 2>"$work/err.txt"
  grep -qxF "COM 1	$silent	in use by sleep (PID $holder)" "$work/out.txt"
}
waitfor 5 heldbysleep
check $? "ports names the program that holds the device: $(grep 'COM 1' "$work/out.txt")"
"$cli" record --port "$silent" --duration 1 2>"$work/err.txt"
grep -qF "(1) another program holds the device and takes the sentences: sleep (PID $holder)" "$work/err.txt"
check $? "record's silence names the holder first: $(cat "$work/err.txt")"
kill "$holder"

# A device that a running record holds for itself: busy, and by whom.
simulatepty "$cli" --hours 1 --seed 3 --baud 19200 || fail "no simulator"
"$cli" record --port "$pty" --duration 20 2>/dev/null &
recorder=$!
pids+=("$recorder")
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
holds() { "$cli" ports --com 1="$pty" | grep -qF "in use by zenitrax-cli (PID $recorder)"; }
waitfor 5 holds
check $? "ports names the record that holds the device"
"$cli" record --port "$pty" --duration 1 2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ] && grep -qxF "zenitrax-cli: cannot open $pty: busy: in use by zenitrax-cli (PID $recorder)" "$work/err.txt"
check $? "a busy device says busy and by whom (status $status): $(cat "$work/err.txt")"
kill "$recorder"
wait "$recorder" 2>/dev/null

# Speeds: auto finds the receiver (a pseudo-terminal passes any), a rate outside the standard is refused.
"$cli" record --port "$pty" --baud auto --duration 3 --save-resume "$work/auto.skl" 2>"$work/err.txt"
status=$?
[ "$status" -eq 0 ] && grep -qF "$pty: the receiver talks at 4800 baud; reading at that speed" "$work/err.txt"
check $? "record --baud auto says which rate it found (status $status): $(cat "$work/err.txt")"
"$cli" ports --com 1="$pty" --baud 9600 >"$work/out.txt"
grep -qxF "COM 1	$pty	available, NMEA at 9600 baud" "$work/out.txt"
check $? "ports --baud listens to an available device: $(grep 'COM 1' "$work/out.txt")"

# A damaged survey to continue and save back is refused untouched.
head -c 1000 /dev/urandom >"$work/damaged.skl"
cp "$work/damaged.skl" "$work/damaged-before.skl"
for command in record replay; do
  if [ "$command" = record ]; then
    "$cli" record --port "$pty" --load-resume "$work/damaged.skl" --save-resume "$work/./damaged.skl" --duration 1 \
      2>"$work/err.txt"
  else
    "$cli" simulate --hours 0.01 | "$cli" replay --load-resume "$work/damaged.skl" --save-resume "$work/damaged.skl" - \
      2>"$work/err.txt"
  fi
  status=$?
  [ "$status" -eq 1 ] && cmp -s "$work/damaged.skl" "$work/damaged-before.skl" &&
    grep -qF "not a resume file" "$work/err.txt" && grep -qF "nothing is done" "$work/err.txt"
  check $? "$command refuses to save over a damaged survey it was to continue (status $status): $(cat "$work/err.txt")"
done

# A log whose reader goes away: told once, the survey goes on and is saved.
mkfifo "$work/pipe.log"
head -c 100 "$work/pipe.log" >/dev/null &
"$cli" record --port "$pty" --log "$work/pipe.log" --save-resume "$work/pipe.skl" --duration 4 2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ] && [ "$(grep -c 'cannot write log' "$work/err.txt")" -eq 1 ] &&
  [ "$(stat -c %s "$work/pipe.skl")" = 262088 ]
check $? "record outlives a log reader that went away (status $status): $(cat "$work/err.txt")"
"$cli" replay --load-resume "$work/pipe.skl" --summary /dev/null | grep -q '^maxcoverage: [1-9]'
check $? "and surveyed on after it"
"$cli" simulate --hours 4 --output "$work/hours.nmea"
head -c 100 "$work/pipe.log" >/dev/null &
"$cli" replay --log "$work/pipe.log" --save-resume "$work/replay.skl" --summary "$work/hours.nmea" >"$work/out.txt" \
  2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ] && grep -qF "cannot write log" "$work/err.txt" && grep -q '^sentences: ' "$work/out.txt" &&
  [ "$(stat -c %s "$work/replay.skl")" = 262088 ]
check $? "replay outlives a log reader that went away (status $status): $(cat "$work/err.txt")"

# A simulator that nobody reads ends on SIGTERM all the same.
simulatepty "$cli" --baud 4000000 || fail "no simulator"
# Full once the simulator's writes move nothing more: it keeps trying, the
# count of bytes written stays.
lastio=""
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
terminalfull() {
  local io written tries lastwritten lasttries
  io=$(awk '$1 == "wchar:" { w = $2 } $1 == "syscw:" { s = $2 } END { print w, s }' "/proc/$server/io") || return 1
  read -r written tries <<<"$io"
  read -r lastwritten lasttries <<<"${lastio:-0 0}"
  lastio=$io
  [ "$written" -gt 0 ] && [ "$written" -eq "$lastwritten" ] && [ "$tries" -gt "$lasttries" ]
}
waitfor 10 terminalfull
check $? "the terminal nobody reads fills"
kill -TERM "$server"
waitfor 3 testlib_ended "$server"
check $? "simulate --pty ends on SIGTERM while nobody reads it"

# Each command answers --help with its own help.
"$cli" record --help >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ "$status" -eq 0 ] && grep -qF -- "--baud N|auto" "$work/out.txt" && ! grep -q "replay \[options\]" "$work/out.txt" &&
  [ ! -s "$work/err.txt" ]
check $? "record --help shows record's help (status $status)"
"$cli" ports --com 1=/dev/null --help | grep -qF "ports [--com N=PATH]... [--baud N|auto]"
check $? "ports --help after an option"

finish
