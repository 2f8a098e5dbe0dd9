#!/usr/bin/env bash
# zenitrax-cli site products end to end: horizon files, --stats, PNG pictures,
# the horizon and report commands, and completeness in record's status line.
set -u
cli=$1
source "$(dirname "$0")/../support/testlib.sh"

"$cli" simulate --hours 6 --seed 4 --output "$work/day.nmea"
check $? "simulate exits 0"

# The default site is the rooftop: naming it gives the same bytes; the
# harbour is another place.
"$cli" simulate --hours 0.01 --seed 4 --site rooftop | cmp -s - <("$cli" simulate --hours 0.01 --seed 4)
check $? "--site rooftop is the default stream"
# shellcheck disable=SC2016 # the $ is the sentence's own
"$cli" simulate --hours 0.01 --seed 4 --site harbour | grep -q '^\$GPGLL,3352\.[0-9]*,S,15112\.'
check $? "--site harbour is south of the equator"
"$cli" simulate --site moon 2>"$work/err.txt"
[ $? -eq 2 ] && grep -q 'rooftop, harbour, garden or clearing' "$work/err.txt"
check $? "an unknown site is a usage error"

# The streams of the first two sites are fixtures of other tests and of the
# benchmarks: new receivers and sites must leave them as they were, to the byte.
for row in "rooftop 908fe3fd9e58be5318c16d2a5bd8b9617ee7d7d5ea05ec6ebd5701e12ab8514a" \
  "harbour b4ae5eb27caa451f03697ca7fc7b62c88b581004d20317ac35831edad3842fe3"; do
  read -r -a fields <<<"$row"
  set -- "${fields[@]}"
  [ "$("$cli" simulate --hours 2 --site "$1" | sha256sum | cut -d' ' -f1)" = "$2" ]
  check $? "the 2 h $1 stream is the one it always was"
done
"$cli" simulate --hours 0.01 --seed 4 --receiver single --elevation-mask 0 | cmp -s - <("$cli" simulate --hours 0.01 --seed 4)
check $? "the single-band receiver without a mask is the default"

# --truth writes the site's known horizon beside the stream.
"$cli" simulate --hours 0.001 --site garden --truth "$work/truth.csv" --output "$work/garden.nmea"
check $? "simulate --truth exits 0"
[ "$(head -n1 "$work/truth.csv")" = "azimuth,hard,treetop" ] && [ "$(wc -l <"$work/truth.csv")" -eq 361 ] &&
  grep -qx '140,3.0,42.0' "$work/truth.csv" && grep -qx '100,34.0,' "$work/truth.csv" && [ -s "$work/garden.nmea" ]
check $? "the truth file has a row per azimuth with the oak over the fence and no tree on the house"
"$cli" simulate --truth - 2>"$work/err.txt"
[ $? -eq 2 ] && grep -q 'file of its own' "$work/err.txt"
check $? "--truth on standard output is a usage error"
"$cli" simulate --receiver triple 2>"$work/err.txt"
[ $? -eq 2 ] && grep -q 'single or dual' "$work/err.txt"
check $? "an unknown receiver is a usage error"

# --stats adds its lines after the summary and leaves the summary as it was.
"$cli" replay --summary "$work/day.nmea" >"$work/summary.txt"
"$cli" replay --summary --stats --horizon "$work/h.csv" "$work/day.nmea" >"$work/stats.txt"
check $? "replay --stats exits 0"
head -n "$(wc -l <"$work/summary.txt")" "$work/stats.txt" | cmp -s - "$work/summary.txt"
check $? "the summary is unchanged by --stats"
grep -q '^satellites: GPS [0-9]*, GLONASS [0-9]*$' "$work/stats.txt" &&
  grep -q '^signals: GPS unspecified; GLONASS unspecified$' "$work/stats.txt" &&
  grep -q '^position: 48.1173[0-9]* N, 11.5166[0-9]* E (spread [0-9]* m over [0-9]* fixes)$' "$work/stats.txt" &&
  grep -q '^completeness: [0-9.]* % (GPS [0-9.]* %, GLONASS [0-9.]* %)$' "$work/stats.txt" &&
  grep -q '^horizon: [0-9]* estimated, [0-9]* upper-bound, [0-9]* unknown$' "$work/stats.txt" &&
  grep -q '^open_sky: [0-9.]* %$' "$work/stats.txt" && grep -q '^worst_sector: ' "$work/stats.txt" &&
  grep -q '^verdict: Open sky above' "$work/stats.txt"
check $? "--stats prints satellites, signals, position, completeness, horizon, open sky, worst sector and verdict"
[ "$(head -n 1 "$work/h.csv")" = "azimuth,horizon,status,reports,partial_to,confidence" ] && [ "$(wc -l <"$work/h.csv")" = 361 ]
check $? "--horizon FILE.csv writes the table"

# Layer maps: every layer's tracked share and mean C/N0, and the obstruction map.
"$cli" replay --layers "$work/layers" "$work/day.nmea" &&
  for f in all-tracked all-cn0 gps-unspecified-tracked glonass-unspecified-cn0 obstruction; do
    [ "$(head -c 8 "$work/layers/$f.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || exit 1
  done
check $? "--layers DIR writes a PNG per layer and the obstruction map"

# A few seconds are no site survey.
head -n 300 "$work/day.nmea" >"$work/short.nmea"
"$cli" replay --stats --horizon "$work/short.csv" "$work/short.nmea" >"$work/shortstats.txt" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q '^verdict: Not enough yet: [0-9]* s of receiver time' "$work/shortstats.txt" &&
  [ ! -e "$work/short.csv" ] && grep -q 'horizon not written' "$work/err.txt"
check $? "a short survey: not enough yet, and no horizon file"

# A resume file has no position: --latitude supplies it.
"$cli" replay --save-resume "$work/day.skl" "$work/day.nmea"
: >"$work/empty.nmea"
"$cli" replay --load-resume "$work/day.skl" --stats "$work/empty.nmea" >"$work/nolat.txt"
grep -q '^completeness: unknown' "$work/nolat.txt"
check $? "without a position the completeness is unknown"
"$cli" replay --load-resume "$work/day.skl" --stats --latitude 48.1 "$work/empty.nmea" >"$work/lat.txt"
grep -q '^completeness: [0-9.]* % (GPS [0-9.]* % assumed)$' "$work/lat.txt"
check $? "--latitude gives it, GPS assumed without talkers"
"$cli" replay --latitude 91 "$work/empty.nmea" 2>/dev/null
[ $? -eq 2 ]
check $? "--latitude out of range is a usage error"

# PNG for every picture option whose file ends in .png; BMP otherwise.
"$cli" replay --coverage "$work/c.png" --skyline "$work/s.PNG" --interpolated "$work/i.png" \
  --projection "$work/p.png" --palette "$work/day.nmea"
check $? "replay with PNG pictures exits 0"
for f in c.png s.PNG i.png p.png; do
  [ "$(head -c 8 "$work/$f" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || exit_png=1
done
[ -z "${exit_png:-}" ]
check $? "every picture option writes PNG for .png"
"$cli" replay --coverage "$work/c.bmp" "$work/day.nmea" && [ "$(head -c 2 "$work/c.bmp")" = BM ]
check $? "BMP stays the default"

# The horizon command, every format. A resume file holds the grids alone:
# replay gives the same table from it.
"$cli" replay --load-resume "$work/day.skl" --horizon "$work/h1.csv" "$work/empty.nmea" &&
  "$cli" horizon --load-resume "$work/day.skl" --out "$work/h2.csv" && cmp -s "$work/h1.csv" "$work/h2.csv"
check $? "horizon command gives replay's table from the same resume file"
"$cli" horizon --load-resume "$work/day.skl" --out "$work/h.hrz" &&
  [ "$(grep -vc '^#' "$work/h.hrz")" = 360 ] && head -n 1 "$work/h.hrz" | grep -q '^#'
check $? "horizon .hrz: a comment, then 360 lines"
"$cli" horizon --load-resume "$work/day.skl" --out "$work/land/" &&
  grep -q '^polygonal_horizon_list = horizon.txt$' "$work/land/landscape.ini" &&
  [ "$(grep -vc '^#' "$work/land/horizon.txt")" = 361 ]
check $? "horizon DIR/ writes a landscape folder, its polygon closed at 360"
"$cli" replay --horizon "$work/land2/" "$work/day.nmea" && grep -q '^latitude = +48d07' "$work/land2/landscape.ini"
check $? "a landscape from a log carries its position"
"$cli" horizon --load-resume "$work/day.skl" --out "$work/h.txt" 2>"$work/err.txt"
[ $? -eq 2 ] && grep -q '\.hrz' "$work/err.txt"
check $? "an unknown horizon format is a usage error"
"$cli" replay --save-resume "$work/nothing.skl" "$work/empty.nmea" &&
  "$cli" horizon --load-resume "$work/nothing.skl" --out "$work/nothing.csv" 2>"$work/err.txt"
[ $? -eq 1 ] && [ ! -e "$work/nothing.csv" ] && grep -q 'no direction of the sky could be estimated' "$work/err.txt"
check $? "nothing to estimate: said so, exit 1, no flat horizon written"
head -c 1000 "$work/day.skl" >"$work/short.skl"
"$cli" horizon --load-resume "$work/short.skl" --out "$work/never.csv" 2>"$work/err.txt"
[ $? -eq 1 ] && [ ! -e "$work/never.csv" ] && [ -s "$work/err.txt" ]
check $? "a file of the wrong size is refused"
"$cli" horizon --load-resume "$work/day.skl" --out "$work/day.skl.csv" && cp "$work/day.skl" "$work/copy.csv" &&
  ! "$cli" horizon --load-resume "$work/copy.csv" --out "$work/copy.csv" 2>/dev/null &&
  [ "$(stat -c %s "$work/copy.csv")" = 262088 ]
check $? "the horizon never overwrites its input"

# Mixed bases: the second half of the day with the lowest-SNR entry at 1.
half=$(($(wc -l <"$work/day.nmea") / 2))
head -n "$half" "$work/day.nmea" >"$work/first.nmea"
tail -n +"$((half + 1))" "$work/day.nmea" >"$work/second.nmea"
"$cli" replay --save-resume "$work/first.skl" "$work/first.nmea" &&
  "$cli" replay --load-resume "$work/first.skl" --lowest-snr 1 --save-resume "$work/mixed.skl" "$work/second.nmea" &&
  "$cli" horizon --load-resume "$work/mixed.skl" --out "$work/mixed.csv"
check $? "a survey of mixed bases gives a horizon"
estimated=$(grep -c ',estimated,' "$work/mixed.csv")
[ "$estimated" -gt 150 ]
check $? "most directions are estimated despite the mixed bases ($estimated)"

# The report, from a resume file and from a log.
"$cli" report --load-resume "$work/day.skl" --out "$work/r1.html" && head -n 1 "$work/r1.html" | grep -q '^<!DOCTYPE html>$'
check $? "report from a resume file"
"$cli" report --out "$work/r2.html" "$work/day.nmea" && grep -q '>6 h 0 min of receiver time<' "$work/r2.html" &&
  grep -q '2026-01-16 00:00:00 UTC to 2026-01-16 05:59:59 UTC' "$work/r2.html"
check $? "report from a log shows its time span and duration"
"$cli" report --site-name "Roof <N>" --operator Ann --antenna "choke ring" --notes "windy" --out "$work/r4.html" \
  "$work/day.nmea" && grep -q 'Roof &lt;N&gt;' "$work/r4.html" && grep -q '>Ann<' "$work/r4.html" &&
  grep -q '>choke ring<' "$work/r4.html" && grep -q '>windy<' "$work/r4.html" && grep -q '>day.nmea<' "$work/r4.html" &&
  ! grep -q "$work" "$work/r4.html"
check $? "report: site name, operator, antenna, notes; inputs by name only"
"$cli" report --out "$work/r3.html" 2>/dev/null
[ $? -eq 2 ]
check $? "report without a survey is a usage error"

# record's status line: completeness and the time to 95 %, on a terminal.
simulatepty "$cli" --hours 1 --seed 5 --baud 115200
script -q -e -c "\"$cli\" record --port \"$pty\" --duration 5" "$work/typescript" >/dev/null 2>&1
check $? "record under a terminal exits 0"
grep -aq 'completeness [0-9.]* %, 95 % in: measuring the rate' "$work/typescript"
check $? "the status line shows the completeness"

finish
