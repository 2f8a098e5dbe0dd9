#!/usr/bin/env bash
# zenitrax-cli record end to end, on a pseudo-terminal served by simulate --pty.
set -u
cli=$1
source "$(dirname "$0")/../support/testlib.sh"

# Live recording gives the same resume file and log as a replay of the same bytes.
simulatepty "$cli" --hours 0.005 --seed 11 --baud 115200
"$cli" record --port "$pty" --duration 5 --save-resume "$work/live.skl" --log "$work/live.log" 2>"$work/err.txt"
check $? "record exits 0"
kill "$server"
"$cli" simulate --hours 0.005 --seed 11 | "$cli" replay --save-resume "$work/replay.skl" --log "$work/replay.log" -
cmp "$work/live.skl" "$work/replay.skl" && cmp "$work/live.log" "$work/replay.log"
check $? "live survey equals replay of the same bytes"

# SIGTERM in the middle: a valid resume file and a log of whole lines.
simulatepty "$cli" --hours 1 --seed 12 --baud 19200
"$cli" record --port "$pty" --save-resume "$work/term.skl" --log "$work/term.log" 2>"$work/err.txt" &
recorder=$!
pids+=("$recorder")
waitfor 10 grep -qs GSV "$work/term.log" # the middle: sentences are on file
kill -TERM "$recorder"
wait "$recorder"
check $? "record stops cleanly on SIGTERM"
kill "$server"
[ "$(stat -c %s "$work/term.skl")" = 262088 ] && [ -s "$work/term.log" ] && [ "$(tail -c 2 "$work/term.log" | od -An -c | tr -d ' ')" = '\r\n' ]
check $? "resume file and log complete after SIGTERM"
"$cli" replay --summary "$work/term.log" >"$work/term.txt" && grep -q '^checksum_failures: 0$' "$work/term.txt" &&
  ! grep -q '^gsv_sentences: 0$' "$work/term.txt"
check $? "the log replays without a damaged sentence"

# A port that goes away is reported; the survey so far is kept.
simulatepty "$cli" --hours 1 --seed 13 --baud 19200
"$cli" record --port "$pty" --save-resume "$work/lost.skl" --log "$work/lost.log" --duration 4 2>"$work/err.txt" &
recorder=$!
pids+=("$recorder")
waitfor 4 grep -qs GSV "$work/lost.log" # the survey has begun
kill "$server"
wait "$recorder"
check $? "record ends normally after losing its port"
grep -q 'stopped answering' "$work/err.txt" && [ "$(stat -c %s "$work/lost.skl")" = 262088 ]
check $? "lost port reported and survey saved"
"$cli" replay --load-resume "$work/lost.skl" --summary /dev/null >"$work/lost.txt" && grep -q '^maxcoverage: [1-9]' "$work/lost.txt"
check $? "saved survey holds data"

# The last sentence before a hang-up waits for a "$" that never comes: it still
# counts, so the survey and log equal a replay of everything the port sent.
simulatepty "$cli" --hours 0.002 --seed 16 --baud 115200
"$cli" record --port "$pty" --save-resume "$work/hup.skl" --log "$work/hup.log" --duration 3 2>"$work/err.txt" &
recorder=$!
pids+=("$recorder")
"$cli" simulate --hours 0.002 --seed 16 | "$cli" replay --save-resume "$work/hup-replay.skl" --log "$work/hup-replay.log" -
# Everything has arrived once the log holds all of the replay's but the
# sentence that waits.
waitfor 3 heldback "$work/hup.log" "$work/hup-replay.log"
kill "$server"
wait "$recorder"
grep -q 'stopped answering' "$work/err.txt" && cmp "$work/hup.log" "$work/hup-replay.log" && cmp "$work/hup.skl" "$work/hup-replay.skl"
check $? "no sentence is lost when the port hangs up"

# A port that cannot be opened: exit 1 with a message.
"$cli" record --port /nonexistent/tty --duration 1 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q '/nonexistent/tty' "$work/err.txt"
check $? "missing port is an error"
"$cli" record --com 9 2>/dev/null
[ $? -eq 2 ]
check $? "port number out of range is a usage error"

# A refused record leaves an existing log as it was.
printf 'yesterday\r\n' >"$work/kept.log"
"$cli" record --port /nonexistent/tty --log "$work/kept.log" --duration 1 2>/dev/null
[ $? -eq 1 ] && [ "$(cat "$work/kept.log")" = $'yesterday\r' ]
check $? "a refused record keeps the log it names"

# A log that is also the survey to load is refused before anything is written.
cp "$work/lost.skl" "$work/input.skl"
simulatepty "$cli" --hours 1 --seed 14 --baud 4800
"$cli" record --port "$pty" --load-resume "$work/input.skl" --log "$work/input.skl" --duration 1 2>"$work/err.txt"
[ $? -eq 1 ] && cmp -s "$work/lost.skl" "$work/input.skl" && grep -q 'also an input' "$work/err.txt"
check $? "record refuses a log that is its resume file"

# The log reaches the file within about a second, even at 4800 baud where a
# 4 KiB buffer would take nine; a second record with the same log is refused
# and leaves the running one's log whole; SIGKILL loses only the last second.
"$cli" record --port "$pty" --log "$work/shared.log" 2>"$work/first.txt" &
first=$!
pids+=("$first")
simulatepty "$cli" --hours 1 --seed 15 --baud 4800
waitfor 3 test -s "$work/shared.log"
"$cli" record --port "$pty" --log "$work/shared.log" --duration 1 2>"$work/second.txt"
[ $? -eq 1 ] && grep -q 'another run' "$work/second.txt"
check $? "a second record on the same log is refused"
[ -s "$work/shared.log" ] && [ "$(tail -c 2 "$work/shared.log" | od -An -c | tr -d ' ')" = '\r\n' ]
check $? "the log is on file after two seconds, in whole lines"
kill -KILL "$first"
{ wait "$first"; } 2>/dev/null
! tr -d '\r\n[:print:]' <"$work/shared.log" | grep -q . && "$cli" replay --summary "$work/shared.log" >"$work/shared.txt" &&
  grep -q '^checksum_failures: 0$' "$work/shared.txt"
check $? "the log after SIGKILL holds no NUL and no damaged sentence"

# A log that cannot be written (disk full) is told at once; the survey goes on.
"$cli" record --port "$pty" --log /dev/full --save-resume "$work/full.skl" --duration 4 2>"$work/err.txt" &
recorder=$!
pids+=("$recorder")
waitfor 3 grep -q 'cannot write log "/dev/full"' "$work/err.txt"
check $? "a log write error is reported while recording"
wait "$recorder"
[ $? -eq 1 ] && [ "$(grep -c 'cannot write log' "$work/err.txt")" -eq 1 ] && [ "$(stat -c %s "$work/full.skl")" = 262088 ]
check $? "record ends with status 1 and the survey saved"
"$cli" replay --load-resume "$work/full.skl" --summary /dev/null | grep -q '^maxcoverage: [1-9]'
check $? "the survey went on after the log failed"

finish
