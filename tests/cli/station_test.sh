#!/usr/bin/env bash
# zenitrax-cli replay of real station files end to end: recognised by
# content whatever their compression, navigation found beside them or given,
# the quality lines, the observation export, and every refusal with nothing
# written. The readers and orbits are checked piece by piece in the core's
# tests.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1
samples=$2
[ -f "$samples/ACOR00ESP_R_20213550000_01D_30S_MO.crx" ] || skip "station samples folder $samples is absent"
cd "$work" || fail "no work folder"

kms=KMS300DNK_R_20221591000_01H_30S_MO.crx
kmsnav=KMS300DNK_R_20221591000_01H_MN.rnx.gz
cp "$samples/$kms" "$samples/$kmsnav" .

# Navigation beside the observations is found and named.
"$cli" replay --stats "$kms" >stats.txt 2>err.txt
check $? "a Compact RINEX hour with its navigation beside it: exit 0 ($(cat err.txt))"
grep -q "navigation found beside the observations: \"./$kmsnav\"" err.txt ||
  grep -q "navigation found beside the observations: \"$kmsnav\"" err.txt
check $? "the navigation taken is named"
grep -q '^observed_expected: GPS [0-9.]* % ([0-9.]* % above 10 deg), GLONASS' stats.txt &&
  grep -q '^multipath: GPS MP1 [0-9.]* m, MP2 [0-9.]* m, MP5 [0-9.]* m; GLONASS' stats.txt &&
  grep -q '^multipath_worst_sector: [0-9]*-[0-9]* deg$' stats.txt &&
  grep -q '^slips: GPS [0-9]* ' stats.txt &&
  grep -q '^lowest_elevation: [0-9.]* deg$' stats.txt &&
  grep -q '^receiver: SEPT POLARX5, number 3079701, version 5.4.0-patch1$' stats.txt &&
  grep -q '^satellites: GPS [0-9]*, GLONASS [0-9]*, Galileo [0-9]*, BeiDou [0-9]*' stats.txt
check $? "the quality lines and the satellites of every system ($(grep -E '^(observed|multipath|slips)' stats.txt))"

# The same data plain, Compact and gzipped give the same survey.
cp "$samples/pdel0010.21o" plain.21o
cp "$samples/pdel0010.21d" compact.21d
gzip -c compact.21d >compact.21d.gz
nav=$samples/AMEL00NLD_R_20210010000_01D_MN.rnx
for input in plain.21o compact.21d compact.21d.gz; do
  "$cli" replay --stats --summary --nav "$nav" --nav "$samples/cbw10010.21n.gz" "$input" >"$input.txt" 2>/dev/null
done
grep -q '^observed_expected: GPS ' plain.21o.txt && cmp -s plain.21o.txt compact.21d.txt && cmp -s plain.21o.txt compact.21d.gz.txt
check $? "plain, Hatanaka and gzipped Hatanaka of one file give the same figures"

# A station file is told by its first line whatever tick a replay emulates.
"$cli" replay --stats --chunk 7 "$kms" >chunk7.txt 2>/dev/null && cmp -s stats.txt chunk7.txt
check $? "--chunk 7 reads the station file as the default tick does"

# Satellites without an orbit are said and left out, never taken as lost.
"$cli" replay --stats --nav "$samples/GRAS00FRA_R_20242090000_01D_EN.rnx.gz" \
  "$samples/AJAC00FRA_R_20242090000_01D_30S_MO.crx.gz" >ajac.txt 2>err.txt
check $? "a day with Galileo orbits only: exit 0 ($(cat err.txt))"
grep -q '^orbits: GPS [0-9]* satellite epochs without an orbit' ajac.txt &&
  grep -q '^satellites: Galileo [0-9]*$' ajac.txt &&
  grep -q '^observed_expected: Galileo ' ajac.txt
check $? "the day's other systems are named as unplaced and left out of the survey"

# The observation export: a row per signal strength observation.
"$cli" replay --observations obs.csv --nav "$nav" --nav "$samples/cbw10010.21n.gz" plain.21o 2>/dev/null
check $? "--observations: exit 0"
head -n 1 obs.csv | grep -qx 'time,system,satellite,signal,azimuth,elevation,cn0' &&
  sed -n 2p obs.csv | grep -qE '^2020-12-31T23:59:42Z,[GR],[0-9]{2},S[12][A-Z],[0-9]+\.[0-9]{2},-?[0-9]+\.[0-9]{2},[0-9.]+$' &&
  [ "$(cut -d, -f2 obs.csv | sort -u | tr -d '\n')" = "GRsystem" ] &&
  [ "$(wc -l <obs.csv)" -gt 100 ]
check $? "the export's header and rows ($(sed -n 2p obs.csv))"
"$cli" replay --observations none.csv "$kms" 2>/dev/null
[ "$(cat none.csv)" = "time,system,satellite,signal,azimuth,elevation,cn0" ]
check $? "a file without strength observations exports the header alone"

# Refusals: exit 1, nothing written.
mkdir alone
cp "$samples/pdel0010.21o" alone/
"$cli" replay --stats --observations alone/obs.csv --save-resume alone/s.skl alone/pdel0010.21o >out.txt 2>err.txt
[ $? = 1 ] && grep -q -- '--nav' err.txt && [ ! -e alone/obs.csv ] && [ ! -e alone/s.skl ] && [ ! -s out.txt ]
check $? "no navigation beside it: exit 1, --nav named, nothing written ($(cat err.txt))"

"$cli" replay --save-resume wrong.skl --nav "$samples/GRAS00FRA_R_20242090000_01D_EN.rnx.gz" "$kms" >out.txt 2>err.txt
[ $? = 1 ] && grep -q -- '--nav' err.txt && [ ! -e wrong.skl ]
check $? "navigation of another day: exit 1, --nav named, nothing written ($(cat err.txt))"

sed 's/^.*APPROX POSITION XYZ *$/        0.0000        0.0000        0.0000                  APPROX POSITION XYZ/' \
  "$samples/pdel0010.21o" >noposition.21o
"$cli" replay --save-resume nopos.skl --nav "$samples/AMEL00NLD_R_20210010000_01D_MN.rnx" noposition.21o >out.txt 2>err.txt
[ $? = 1 ] && grep -q -- '--position' err.txt && [ ! -e nopos.skl ]
check $? "a header without a position: exit 1, --position named ($(cat err.txt))"
"$cli" replay --save-resume pos.skl --position 37.7477,-25.6628,100 --nav "$samples/AMEL00NLD_R_20210010000_01D_MN.rnx" \
  noposition.21o 2>err.txt
check $? "--position stands in for it ($(cat err.txt))"

head -c 40000 compact.21d >cut.21d
printf 'garbage that is no difference\n' >>cut.21d
"$cli" replay --stats --nav "$nav" --nav "$samples/cbw10010.21n.gz" cut.21d >out.txt 2>err.txt
[ $? = 1 ] && grep -q '"cut.21d": line [0-9]*' err.txt && grep -q '^observed_expected: GPS ' out.txt
check $? "a damaged Compact RINEX line: exit 1, its line named, the epochs before it kept ($(head -c 300 err.txt))"

# NMEA carries none of it, and says so.
"$cli" simulate --hours 0.1 --seed 3 --output small.nmea
"$cli" replay --stats small.nmea >nmea.txt
grep -q '^observed_expected: none (no station file)$' nmea.txt && grep -q '^multipath: none (no station file)$' nmea.txt
check $? "NMEA input: the quality lines say there is no station file"

finish
