#!/usr/bin/env bash
# Station files through the survey file: the quality figures come back from
# the file alone as the run that made it printed them, a later run adds to
# the day it falls on, and horizon, report and compare read station surveys
# as they read NMEA ones. Reads the real station days in SAMPLES.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1
samples=$2

[ -d "$samples" ] || skip "samples folder $samples is absent"
kms=$samples/KMS300DNK_R_20221591000_01H_30S_MO.crx
kmsnav=$samples/KMS300DNK_R_20221591000_01H_MN.rnx.gz
nya=$samples/NYA100NOR_S_20241270000_01D_30S_MO.crx.gz
ajac=$samples/AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz
for file in "$kms" "$kmsnav" "$nya" "$ajac"; do
  [ -f "$file" ] || skip "sample $file is absent"
done
nyanav=(--nav "$samples/NYA100NOR_S_20241270000_01D_EN.rnx.gz" --nav "$samples/NYA100NOR_S_20241270000_01D_GN.rnx.gz")
ajacnav=(--nav "$samples/GRAS00FRA_R_20242090000_01D_EN.rnx.gz")

# The lines of --stats that only station files give.
quality() { sed -n '/^observed_expected:/,$p' "$1"; }

"$cli" replay --survey "$work/kms.zsv" --nav "$kmsnav" --stats "$kms" >"$work/run.txt"
check $? "replay --survey of the hour"
quality "$work/run.txt" | grep -q '^multipath: GPS MP1'
check $? "the run prints multipath figures"
[ "$(sqlite3 "$work/kms.zsv" 'PRAGMA integrity_check; PRAGMA user_version; SELECT count(*) FROM quality_days')" = \
  $'ok\n1\n1' ]
check $? "a sound survey file of format 1 with one day of figures"
before=$(sha256sum <"$work/kms.zsv")
"$cli" replay --survey "$work/kms.zsv" --stats >"$work/file.txt"
check $? "replay --survey FILE --stats without inputs"
cmp "$work/run.txt" "$work/file.txt" && [ -n "$(quality "$work/file.txt")" ]
check $? "the file alone prints what the run printed, quality lines and all"
[ "$(sha256sum <"$work/kms.zsv")" = "$before" ]
check $? "and leaves the file as it was"

"$cli" replay --survey "$work/kms.zsv" --mask 5 --stats >/dev/null 2>"$work/mask.err"
status=$?
[ $status -eq 1 ] && grep -q 'above a mask of 10 deg: give --mask 10' "$work/mask.err" &&
  [ "$(sha256sum <"$work/kms.zsv")" = "$before" ]
check $? "figures of another mask are refused (exit $status) and the file is left as it is"

# The hour in two runs: the second adds to the same day. Whether an epoch
# was expected and observed does not depend on the arcs, which end at a save.
"$cli" decompress "$kms" --out "$work" >/dev/null
plain=$work/KMS300DNK_R_20221591000_01H_30S_MO.rnx
[ -s "$plain" ] || fail "the hour decompressed"
header=$(grep -n 'END OF HEADER' "$plain" | cut -d: -f1)
middle=$(awk '/^>/ { if (++epochs == 10) { print NR; exit } }' "$plain")
head -n "$((middle - 1))" "$plain" >"$work/first.rnx"
{ head -n "$header" "$plain" && tail -n +"$middle" "$plain"; } >"$work/second.rnx"
"$cli" replay --survey "$work/halves.zsv" --nav "$kmsnav" "$work/first.rnx" 2>/dev/null &&
  "$cli" replay --survey "$work/halves.zsv" --nav "$kmsnav" --stats "$work/second.rnx" >"$work/halves.txt" 2>/dev/null
check $? "the hour in two runs into one survey file"
grep '^observed_expected:' "$work/run.txt" >"$work/whole.oe" && grep '^observed_expected:' "$work/halves.txt" >"$work/halves.oe" &&
  cmp "$work/whole.oe" "$work/halves.oe"
check $? "observed against expected as of the hour in one run"
[ "$(sqlite3 "$work/halves.zsv" 'SELECT count(*), sum(epochs) FROM quality_days')" = \
  "$(sqlite3 "$work/kms.zsv" 'SELECT count(*), sum(epochs) FROM quality_days')" ]
check $? "one day holding every epoch"

"$cli" report --survey "$work/kms.zsv" --out "$work/kms.html" && grep -q '</html>' "$work/kms.html"
check $? "report --survey of a station survey"

# Two days at two stations: a survey file each.
"$cli" replay --survey "$work/nya.zsv" "${nyanav[@]}" --horizon "$work/nya-run.csv" "$nya" 2>/dev/null
check $? "replay --survey of the Svalbard day"
"$cli" replay --survey "$work/ajac.zsv" "${ajacnav[@]}" --horizon "$work/ajac-run.csv" "$ajac" 2>/dev/null
check $? "replay --survey of the Corsica day"
"$cli" horizon --survey "$work/nya.zsv" --out "$work/nya.csv" &&
  "$cli" horizon --survey "$work/ajac.zsv" --out "$work/ajac.csv"
check $? "horizon --survey of each"
cmp "$work/nya.csv" "$work/nya-run.csv" && cmp "$work/ajac.csv" "$work/ajac-run.csv"
check $? "each the horizon of its replay"
! cmp -s "$work/nya.csv" "$work/ajac.csv" && [ "$(grep -c ',estimated,' "$work/nya.csv")" -gt 100 ] &&
  [ "$(grep -c ',estimated,' "$work/ajac.csv")" -gt 100 ]
check $? "two sites, two horizons, each mostly estimated"

"$cli" compare "$work/nya.zsv" "$work/ajac.zsv" --out "$work/sites.csv" --report "$work/sites.html" \
  >"$work/sites.txt"
check $? "compare of two station surveys"
[ "$(wc -l <"$work/sites.csv")" -eq 361 ] && grep -q ',yes$' "$work/sites.csv" && grep -q '</html>' "$work/sites.html" &&
  grep -q 'the horizon at' "$work/sites.txt"
check $? "writes a row per azimuth and its report, and names where the horizons differ"
"$cli" compare "$work/nya.zsv@2024-05-06" "$work/ajac.zsv@2024-07-27" --out "$work/days.csv" >/dev/null &&
  cmp "$work/days.csv" "$work/sites.csv"
check $? "compare of the one day of each says the same"

"$cli" simulate --hours 2 --seed 3 --site garden --output "$work/garden.nmea" &&
  "$cli" replay --survey "$work/garden.zsv" "$work/garden.nmea"
check $? "an NMEA survey file"
[ "$(sqlite3 "$work/garden.zsv" "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'quality%' OR name LIKE 'station%'")" = 0 ]
check $? "an NMEA survey file has no station tables"
"$cli" compare "$work/garden.zsv" "$work/ajac.zsv@2024-07-27" --out "$work/mixed.csv" >/dev/null &&
  [ "$(wc -l <"$work/mixed.csv")" -eq 361 ]
check $? "compare of an NMEA survey with a station day"

finish
