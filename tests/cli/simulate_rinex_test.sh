#!/usr/bin/env bash
# zenitrax-cli simulate --format rinex: a station day's observation and
# navigation files, their truth, determinism and the options it refuses.
set -u
cli=$1
source "$(dirname "$0")/../support/testlib.sh"

"$cli" simulate --format rinex --site garden --hours 1 --obs "$work/a.obs" --nav "$work/a.nav" \
  --quality-truth "$work/a-quality.csv" --truth "$work/a-horizon.csv"
check $? "simulate --format rinex exits 0"
[ -s "$work/a.obs" ] && [ -s "$work/a.nav" ] && [ -s "$work/a-quality.csv" ] && [ -s "$work/a-horizon.csv" ]
check $? "the observation, navigation and both truth files are written"

# Headers: the fixed columns a reader looks for.
[ "$(head -n1 "$work/a.obs")" = "     3.04           OBSERVATION DATA    M                   RINEX VERSION / TYPE" ] &&
  grep -qx 'GARDEN  *MARKER NAME' "$work/a.obs" &&
  grep -q '^G    9 C1C L1C S1C C2W L2W S2W C5Q L5Q S5Q  *SYS / # / OBS TYPES$' "$work/a.obs" &&
  grep -q '^R    6 C1C L1C S1C C2C L2C S2C  *SYS / # / OBS TYPES$' "$work/a.obs" &&
  grep -q '^    30.000  *INTERVAL$' "$work/a.obs" &&
  grep -q '^  2024     5     6     0     0    0.0000000     GPS  *TIME OF FIRST OBS$' "$work/a.obs" &&
  [ "$(grep -c 'GLONASS SLOT / FRQ #$' "$work/a.obs")" -eq 3 ] &&
  [ "$(grep -c '^ *END OF HEADER$' "$work/a.obs")" -eq 1 ]
check $? "the observation header names the site, the types, the interval and the first epoch"
[ "$(head -n1 "$work/a.nav")" = "     3.04           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE" ] &&
  [ "$(grep -c 'IONOSPHERIC CORR$' "$work/a.nav")" -eq 2 ] && grep -q '^G01 2024 05 06 00 00 00' "$work/a.nav" &&
  grep -q '^R01 2024 05 05 23 45 00' "$work/a.nav" && grep -q '^C19 2024 05 06 00 00 00' "$work/a.nav"
check $? "the navigation file's records start at the systems' own times (GLONASS in UTC)"

# Records: an epoch every 30 s for the hour, as many satellite lines as each says.
awk '/END OF HEADER/ { body = 1; next }
     body && /^>/ { epochs++; if (left != 0) bad++; left = substr($0, 33, 3) + 0; next }
     body { left--; if ($0 !~ /^[GREC][0-9][0-9] /) bad++ }
     END { exit !(epochs == 120 && left == 0 && bad == 0) }' "$work/a.obs"
check $? "120 epochs, each followed by the satellite lines it counts"
[ "$(grep -c '^[GECJ][0-9][0-9] 20' "$work/a.nav")" -gt 90 ] && [ "$(grep -c '^R[0-9][0-9] 20' "$work/a.nav")" -ge 24 ]
check $? "every system has records in the navigation file"

# The truth: multipath per band, slips per system, the wall.
grep -q '^quantity,system,band,value$' "$work/a-quality.csv" &&
  grep -q '^multipath_rms,GPS,1,0\.[0-9]*$' "$work/a-quality.csv" &&
  grep -q '^multipath_rms,BeiDou,6,0\.[0-9]*$' "$work/a-quality.csv" &&
  grep -q '^slips,Galileo,,[0-9]*$' "$work/a-quality.csv" && grep -qx 'wall_sector,,,20-60' "$work/a-quality.csv"
check $? "the quality truth has multipath per band, slips per system and the wall"
[ "$(head -n1 "$work/a-horizon.csv")" = "azimuth,hard,treetop" ] && grep -qx '140,3.0,42.0' "$work/a-horizon.csv"
check $? "--truth is the site's known horizon, as for the NMEA stream"
"$cli" simulate --format rinex --site garden --hours 1 --obs "$work/s.obs" --nav "$work/s.nav" --sky-truth "$work/sky.csv"
check $? "simulate --sky-truth exits 0"
cmp -s "$work/a.obs" "$work/s.obs" && [ "$(head -n1 "$work/sky.csv")" = "time,system,satellite,signal,azimuth,elevation,cn0" ] &&
  grep -qx '2024-05-05T23:59:42Z,G,2,S1C,[0-9]*\.[0-9][0-9],[0-9]*\.[0-9][0-9],[0-9]*\.[0-9]*' "$work/sky.csv" &&
  [ "$(awk -F, 'NR > 1 && ($6 < 0 || $5 >= 360)' "$work/sky.csv" | wc -l)" -eq 0 ]
check $? "--sky-truth leaves the observations as they were and writes a row per strength observation in UTC"
# As many rows as the observation file has strength values (every third field).
awk '/END OF HEADER/ { body = 1; next } body && !/^>/ {
       for (at = 36; at + 13 <= length($0); at += 48) if (substr($0, at, 14) !~ /^ *$/) n++ }
     END { print n }' "$work/s.obs" >"$work/strengths.txt"
[ "$(($(wc -l <"$work/sky.csv") - 1))" -eq "$(cat "$work/strengths.txt")" ]
check $? "--sky-truth has one row per strength value of the file ($(cat "$work/strengths.txt"))"

# Same options, same bytes; another seed moves the noise, not the satellites.
"$cli" simulate --format rinex --site garden --hours 1 --obs "$work/b.obs" --nav "$work/b.nav" \
  --quality-truth "$work/b-quality.csv"
cmp -s "$work/a.obs" "$work/b.obs" && cmp -s "$work/a.nav" "$work/b.nav" &&
  cmp -s "$work/a-quality.csv" "$work/b-quality.csv"
check $? "the same options write the same bytes"
"$cli" simulate --format rinex --site garden --hours 1 --seed 7 --obs "$work/c.obs" --nav "$work/c.nav"
cmp -s "$work/a.nav" "$work/c.nav" && ! cmp -s "$work/a.obs" "$work/c.obs"
check $? "another seed keeps the orbits and changes the observations"
"$cli" simulate --format rinex --hours 0.5 --interval 5 --start 2025-12-31 --obs "$work/d.obs" --nav "$work/d.nav"
[ "$(grep -c '^>' "$work/d.obs")" -eq 360 ] && grep -q '^     5.000  *INTERVAL$' "$work/d.obs" &&
  grep -qx '> 2025 12 31 00 29 55.0000000  0 *[0-9]*' "$work/d.obs" && grep -qx 'ROOFTOP  *MARKER NAME' "$work/d.obs"
check $? "--interval, --start and the default site"

# The NMEA stream stays the default and as it was.
"$cli" simulate --hours 0.01 --seed 4 | cmp -s - <("$cli" simulate --format nmea --hours 0.01 --seed 4)
check $? "--format nmea is the default stream"

# Usage errors: exit 2, a message, nothing written.
for row in "--format gps|nmea or rinex" \
  "--format rinex --obs $work/e.obs|--nav FILE" \
  "--format rinex --nav $work/e.nav|--obs FILE" \
  "--format rinex --obs $work/e.obs --nav $work/e.obs|two files of their own" \
  "--format rinex --obs - --nav $work/e.nav|two files of their own" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --receiver dual|not of --format rinex" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --output $work/e.nmea|not of --format rinex" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --quality-truth $work/e.obs|file of its own" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --truth $work/e.nav|file of its own" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --sky-truth $work/e.csv --quality-truth $work/e.csv|file of its own" \
  "--sky-truth $work/e.csv|go with --format rinex" \
  "--obs $work/e.obs|go with --format rinex" \
  "--interval 30|go with --format rinex" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --interval 0|--interval" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --start 2024-02-30|--start" \
  "--format rinex --obs $work/e.obs --nav $work/e.nav --start 24-05-06|--start"; do
  IFS='|' read -r options message <<<"$row"
  # shellcheck disable=SC2086 # the options are words
  "$cli" simulate $options 2>"$work/err.txt" >/dev/null
  status=$?
  [ $status -eq 2 ] && grep -q -e "$message" "$work/err.txt" && [ ! -e "$work/e.obs" ] && [ ! -e "$work/e.nav" ]
  check $? "simulate $options: usage error naming '$message' (status $status)"
done

# A folder that is not there: a clear failure, exit 1.
"$cli" simulate --format rinex --hours 0.1 --obs "$work/none/x.obs" --nav "$work/x.nav" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'x.obs' "$work/err.txt" && [ ! -e "$work/x.nav" ]
check $? "an observation file that cannot be created fails with status 1, says which and writes nothing"
mkdir "$work/folder"
"$cli" simulate --format rinex --hours 0.1 --obs "$work/folder" --nav "$work/y.nav" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'folder' "$work/err.txt" && [ ! -e "$work/y.nav" ] && [ -d "$work/folder" ]
check $? "a folder in place of the observation file is refused before anything is written"

finish
