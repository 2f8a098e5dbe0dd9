#!/usr/bin/env bash
# zenitrax-cli horizon formats end to end: --format on the horizon command,
# the formats replay --horizon picks by extension, what cannot be written.
# The usage errors are rows of usage_test.sh.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1

"$cli" simulate --hours 2 --seed 7 --output "$work/day.nmea" &&
  "$cli" replay --save-resume "$work/day.skl" "$work/day.nmea"
check $? "a survey to write"

"$cli" horizon --load-resume "$work/day.skl" --format apcc --out "$work/limits.hrz" &&
  [ "$(head -n 3 "$work/limits.hrz")" = $'# Astro-Physics GTO Horizon File v1.0\n# Points 360\n# Az Alt' ] &&
  [ "$(wc -l <"$work/limits.hrz")" = 363 ] && ! tail -n +4 "$work/limits.hrz" | grep -vq '^[0-9]* [0-9]*$'
check $? "--format apcc: the three header lines and 360 whole lines"
"$cli" horizon --load-resume "$work/day.skl" --out "$work/imaging.hrz" && head -n 1 "$work/imaging.hrz" | grep -q '^# Site'
check $? ".hrz without --format stays the imaging list"

"$cli" horizon --load-resume "$work/day.skl" --format rtklib --out "$work/mask.txt" &&
  head -n 1 "$work/mask.txt" | grep -q '^%' && [ "$(grep -c '^[0-9]* [0-9.]*$' "$work/mask.txt")" = 361 ]
check $? "--format rtklib: % comments, then 0 to 360"

"$cli" horizon --load-resume "$work/day.skl" --format hpts --out "$work/points" && grep -q '^\[\[[0-9.]*, 0\], ' "$work/points"
check $? "--format hpts: any name, a list of [altitude, azimuth]"

"$cli" horizon --load-resume "$work/day.skl" --format stellarium --out "$work/roof" --latitude -33.86 --longitude 151.2 &&
  grep -q '^latitude = -33d51' "$work/roof/landscape.ini" && grep -q '^longitude = +151d12' "$work/roof/landscape.ini" &&
  [ "$(grep -vc '^#' "$work/roof/horizon.txt")" = 361 ]
check $? "--format stellarium: a folder named without /, the position from the options"

"$cli" horizon --load-resume "$work/day.skl" --out "$work/site.geojson" --latitude 48.1 --longitude 11.5 &&
  grep -q '"FeatureCollection"' "$work/site.geojson"
check $? ".geojson by its extension, with the position given"

cp "$work/day.skl" "$work/copy.skl"
"$cli" horizon --load-resume "$work/copy.skl" --format rtklib --out "$work/copy.skl" 2>/dev/null
[ $? -eq 1 ] && cmp -s "$work/day.skl" "$work/copy.skl"
check $? "no format overwrites the survey it reads"

# replay picks the format by extension.
"$cli" replay --horizon "$work/r.geojson" "$work/day.nmea" && grep -q '"Point", "coordinates": \[11\.5' "$work/r.geojson"
check $? "replay --horizon FILE.geojson, the position from the log"
: >"$work/empty.nmea"
"$cli" replay --load-resume "$work/day.skl" --horizon "$work/r.hpts" "$work/empty.nmea" &&
  cmp -s "$work/r.hpts" "$work/points"
check $? "replay --horizon FILE.hpts equals the horizon command's from the same resume file"
# RMC, GGA and GLL each give a position: a log without all three has none.
grep -v -e GLL -e GGA -e RMC "$work/day.nmea" >"$work/nopos.nmea"
"$cli" replay --horizon "$work/n.geojson" "$work/nopos.nmea" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'position' "$work/err.txt" && [ ! -e "$work/n.geojson" ]
check $? "replay of a log without a position cannot write GeoJSON"

finish
