#!/usr/bin/env bash
# zenitrax-cli compare end to end: its outputs, a survey against itself, and
# what it refuses (its usage errors are rows of usage_test.sh). Finding a
# changed sector is checked on simulated pairs in the core's tests.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1

"$cli" simulate --hours 3 --seed 5 --output "$work/day.nmea" && "$cli" replay --save-resume "$work/day.skl" "$work/day.nmea" &&
  "$cli" replay --survey "$work/day.zsv" "$work/day.nmea"
check $? "a survey to compare"

"$cli" compare "$work/day.skl" "$work/day.nmea" --out "$work/changes.csv" --report "$work/changes.html" >"$work/out.txt"
check $? "compare exits 0"
[ "$(head -n 1 "$work/changes.csv")" = "azimuth,before,after,change,significant" ] &&
  [ "$(wc -l <"$work/changes.csv")" = 361 ] && ! grep -q ',yes$' "$work/changes.csv"
check $? "a resume file against the log it came from: 360 lines, nothing significant"
grep -qx 'no significant change' "$work/out.txt"
check $? "and it says so"
"$cli" compare "$work/day.zsv" "$work/day.skl" --out "$work/same.csv" >/dev/null && cmp -s "$work/same.csv" "$work/changes.csv"
check $? "a survey file reads as the resume file of the same survey"
[ "$(head -c 8 "$work/changes.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
check $? "the map of changed cells is a PNG beside the table"
head -n 1 "$work/changes.html" | grep -q '^<!DOCTYPE html>$' && grep -q 'No significant change' "$work/changes.html" &&
  ! grep -q "$work" "$work/changes.html" && xmllint --noout "$work/changes.html"
check $? "the report is well-formed and names its inputs without their folders"

# One UTC day of a survey file: the stream starts at midnight, so 25 hours are two days.
"$cli" simulate --hours 25 --seed 5 --output "$work/two.nmea" && "$cli" replay --survey "$work/two.zsv" "$work/two.nmea"
check $? "a survey file of two days"
"$cli" compare "$work/two.zsv@2026-01-16" "$work/two.zsv@2026-01-17" --out "$work/days.csv" >/dev/null &&
  [ "$(wc -l <"$work/days.csv")" = 361 ] &&
  "$cli" compare "$work/two.zsv@2026-01-16" "$work/two.zsv@2026-01-16" --out "$work/itself.csv" >"$work/out.txt" &&
  ! grep -q ',yes$' "$work/itself.csv" && grep -qx 'no significant change' "$work/out.txt"
check $? "two days of one survey file compare; a day against itself finds nothing"
cp "$work/two.zsv" "$work/at@home.zsv"
"$cli" compare "$work/at@home.zsv" "$work/two.zsv" --out "$work/x.csv" >/dev/null
check $? "a file whose name holds an @ is taken whole"
rm -f "$work/x.csv" "$work/x.png"
while IFS='|' read -r side message; do
  "$cli" compare "$side" "$work/two.zsv" --out "$work/x.csv" 2>"$work/err.txt"
  [ $? -eq 1 ] && grep -qF "$message" "$work/err.txt" && [ ! -e "$work/x.csv" ]
  check $? "$side is refused: $message"
done <<EOF2
$work/two.zsv@2026-02-30|"2026-02-30" is no date (a UTC day is written YYYY-MM-DD)
$work/two.zsv@yesterday|"yesterday" is no date
$work/two.zsv@2026-01-20|holds no survey of 2026-01-20 (its days: 2026-01-16, 2026-01-17)
$work/two.nmea@2026-01-16|only a survey file keeps its days apart
EOF2

head -c 1000 "$work/day.skl" >"$work/short.skl"
printf 'SQLite format 3\0 and then nothing' >"$work/damaged.zsv"
for side in "$work/missing.nmea" "$work/damaged.zsv"; do
  "$cli" compare "$side" "$work/day.skl" --out "$work/x.csv" 2>"$work/err.txt"
  [ $? -eq 1 ] && [ -s "$work/err.txt" ] && [ ! -e "$work/x.csv" ]
  check $? "$side is refused before anything is written"
done
cp "$work/day.skl" "$work/copy.skl"
"$cli" compare "$work/day.skl" "$work/copy.skl" --out "$work/copy.skl" 2>/dev/null
[ $? -eq 1 ] && cmp -s "$work/day.skl" "$work/copy.skl"
check $? "the table never overwrites a side"

finish
