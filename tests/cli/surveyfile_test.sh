#!/usr/bin/env bash
# zenitrax-cli --survey end to end: a survey continued across runs equals the
# survey of one run, record killed during its autosaves leaves a sound survey
# file, files that are no survey file are refused untouched. The usage errors
# are rows of usage_test.sh.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1

# Everything a survey file keeps, layers and rows by what they are rather than
# by row ID (a layer first seen in a later run gets a later ID).
content() {
  sqlite3 "$1" "SELECT ifnull(day, 's'), system, talker, signal, epochs, reports, tracked_reports, cn0_total,
                       hex(satellites) FROM layers ORDER BY 1, 2, 3, 4;
                SELECT ifnull(l.day, 's'), l.system, l.talker, l.signal, r.grid, r.elevation, hex(r.cells)
                FROM layer_rows r JOIN layers l ON l.id = r.layer ORDER BY 1, 2, 3, 4, 5, 6;
                SELECT grid, elevation, hex(cells) FROM sky_rows ORDER BY 1, 2;
                SELECT * FROM satlist; SELECT * FROM position_bins; SELECT * FROM epoch_reports;
                SELECT * FROM epoch_cycles;" && sqlite3 "$1" "SELECT * FROM survey" | cut -d'|' -f5-
}

"$cli" simulate --hours 8 --seed 5 --receiver dual --site garden --output "$work/day.nmea"
check $? "a dual-band day to survey"
# Cut where an epoch starts, as a receiver switched off between two would.
lines=$(wc -l <"$work/day.nmea")
middle=$(awk -v half=$((lines / 2)) 'NR >= half && /^\$GNRMC/ { print NR; exit }' "$work/day.nmea")
head -n $((middle - 1)) "$work/day.nmea" >"$work/first.nmea"
tail -n +"$middle" "$work/day.nmea" >"$work/second.nmea"

"$cli" replay --survey "$work/whole.zsv" --stats --horizon "$work/whole.csv" --save-resume "$work/whole.skl" \
  "$work/day.nmea" >"$work/whole.txt"
check $? "replay --survey makes a new survey file"
[ "$(sqlite3 "$work/whole.zsv" 'PRAGMA integrity_check; PRAGMA user_version')" = $'ok\n1' ]
check $? "a sound SQLite database of format 1"
"$cli" replay --survey "$work/halves.zsv" "$work/first.nmea" &&
  "$cli" replay --survey "$work/halves.zsv" --stats --horizon "$work/halves.csv" --save-resume "$work/halves.skl" \
    "$work/second.nmea" >"$work/halves.txt"
check $? "the day in two runs into one survey file"
cmp "$work/whole.txt" "$work/halves.txt" && cmp "$work/whole.csv" "$work/halves.csv" &&
  cmp "$work/whole.skl" "$work/halves.skl"
check $? "two halves give the --stats, horizon and resume file of the whole day"
content "$work/whole.zsv" >"$work/whole.content" && content "$work/halves.zsv" >"$work/halves.content" &&
  cmp -s "$work/whole.content" "$work/halves.content"
check $? "and the same survey file content, table by table"
"$cli" replay --save-resume "$work/plain.skl" "$work/day.nmea" && cmp "$work/plain.skl" "$work/whole.skl"
check $? "the resume file is the one a replay without a survey file writes"
"$cli" horizon --survey "$work/halves.zsv" --out "$work/fromfile.csv" && cmp "$work/fromfile.csv" "$work/whole.csv"
check $? "horizon --survey writes the same horizon"
"$cli" report --survey "$work/halves.zsv" --out "$work/site.html" && grep -q '</html>' "$work/site.html"
check $? "report --survey writes a report"
before=$(sha256sum <"$work/halves.zsv")
"$cli" replay --survey "$work/halves.zsv" --save-resume "$work/again.skl" &&
  cmp "$work/again.skl" "$work/whole.skl" && [ "$(sha256sum <"$work/halves.zsv")" = "$before" ]
check $? "replay --survey without LOGs reads the file and leaves it as it was"

# Files that are no survey file of this version: exit 1, a message that says
# why, the file as it was.
# shellcheck disable=SC2016 # the $ is the sentence's own
printf '$GPGSV,1,1,00*79\r\n' >"$work/notes.txt"
sqlite3 "$work/other.db" "CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('x')"
cp "$work/whole.zsv" "$work/newer.zsv" && sqlite3 "$work/newer.zsv" "PRAGMA user_version = 2"
for row in "notes.txt|not an SQLite database" "other.db|another program" "newer.zsv|newer version" \
  "whole.skl|not an SQLite database"; do
  file=${row%%|*} says=${row#*|}
  before=$(sha256sum <"$work/$file")
  for command in "replay --survey $work/$file $work/first.nmea" "horizon --survey $work/$file --out $work/h.csv" \
    "report --survey $work/$file --out $work/r.html" "record --port /dev/null --survey $work/$file"; do
    # shellcheck disable=SC2086 # the command's words
    "$cli" $command 2>"$work/err.txt"
    status=$?
    [ "$status" -eq 1 ] && grep -q "$says" "$work/err.txt" && [ "$(sha256sum <"$work/$file")" = "$before" ] &&
      [ ! -e "$work/h.csv" ] && [ ! -e "$work/r.html" ]
    check $? "$file refused by ${command%% *} (status $status): $(cat "$work/err.txt")"
  done
done

# record killed outright again and again while it autosaves every second: the
# file is always a sound survey file that the next run continues.
simulatepty "$cli" --hours 24 --seed 8 --receiver dual --baud 921600 || fail "no simulated receiver"
saves() { sqlite3 "$work/live.zsv" 'SELECT saves FROM survey' 2>/dev/null; }
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
moresaves() { [ "$(saves)" -gt "$1" ] 2>/dev/null; }
last=0
for round in 1 2 3 4 5 6; do
  "$cli" record --port "$pty" --survey "$work/live.zsv" --autosave 1 2>"$work/record.txt" &
  recorder=$!
  pids+=("$recorder")
  waitfor 30 moresaves "$last"
  check $? "round $round: record autosaves ($(cat "$work/record.txt"))"
  # Somewhere in the next second: often in the middle of a save.
  sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
  kill -KILL "$recorder"
  wait "$recorder" 2>/dev/null
  [ "$(sqlite3 "$work/live.zsv" 'PRAGMA integrity_check')" = ok ]
  check $? "round $round: integrity_check ok after kill -9"
  now=$(saves)
  [ "$now" -gt "$last" ]
  check $? "round $round: the survey kept its saves ($last, then $now)"
  last=$now
  # Seconds of survey give no horizon yet (horizon refuses that), but the file reads.
  "$cli" replay --survey "$work/live.zsv" --stats >/dev/null
  check $? "round $round: the survey file reads back"
done

finish
