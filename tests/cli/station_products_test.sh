#!/usr/bin/env bash
# The quality figures of station files in the site products, end to end on a
# real hour of a station: the multipath maps of --layers, one per system and
# band that --stats gives a figure for, and the report's station section,
# whose figures are those of --stats. NMEA input gets neither.
set -u
source "$(dirname "$0")/../support/testlib.sh"
cli=$1
samples=$2
data=$3
obs=KMS300DNK_R_20221591000_01H_30S_MO.crx
[ -f "$samples/$obs" ] || skip "station samples folder $samples is absent"
cd "$work" || fail "no work folder"

# PNG width and height from its header.
pngsize() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

"$cli" replay --stats --layers layers "$samples/$obs" >stats.txt 2>err.txt
check $? "replay --layers of the hour: exit 0 ($(cat err.txt))"
# "multipath: GPS MP1 0.22 m, MP2 ...; Galileo MP1 ..." -> gps-1-mp.png gps-2-mp.png ...
expected=$(sed -n 's/^multipath: //p' stats.txt | tr ';' '\n' | awk '{
  name = tolower($1)
  for (i = 2; i <= NF; ++i) if ($i ~ /^MP[0-9]$/) print name "-" substr($i, 3, 1) "-mp.png" }' | sort)
written=$(cd layers && printf '%s\n' *-mp.png | sort)
[ -n "$expected" ] && [ "$expected" = "$written" ]
check $? "one multipath map per system and band of the multipath line (${written//$'\n'/ })"
for name in gps-1-mp.png galileo-5-mp.png; do
  [ "$(pngsize "layers/$name")" = 360x91 ]
  check $? "$name is a PNG in the cell layout of the other layer maps"
done
[ -f layers/gps-l1-c-a-cn0.png ] && [ -f layers/obstruction.png ]
check $? "the other layer maps are written beside them"

"$cli" replay --layers nmea "$data/small.nmea" 2>err.txt
check $? "replay --layers of an NMEA log: exit 0 ($(cat err.txt))"
[ -f nmea/obstruction.png ] && ! ls nmea/*-mp.png >/dev/null 2>&1
check $? "an NMEA log gets no multipath map"

"$cli" report --out report.html --mask 5 "$samples/$obs" 2>err.txt
check $? "report of the hour: exit 0 ($(cat err.txt))"
grep -q '<h2>Station quality</h2>' report.html && grep -q 'Above the 5° mask' report.html &&
  grep -q 'alt="multipath sky map"' report.html && grep -q '<p>Orbits: SBAS [0-9]* satellite epochs' report.html
check $? "the report has the station section, at the mask given, with the sky map and the orbits note"
"$cli" replay --stats --mask 5 "$samples/$obs" >stats5.txt 2>/dev/null
gps=$(sed -n 's/^observed_expected: GPS \([0-9.]*\) % (\([0-9.]*\) % above 5 deg).*/\1 \2/p' stats5.txt)
mp1=$(sed -n 's/^multipath: GPS MP1 \([0-9.]*\) m.*/\1/p' stats5.txt)
read -r all above <<<"$gps"
nbsp=$'\xc2\xa0' # between a number and its unit in the report
[ -n "$mp1" ] && grep -q "<td>GPS</td><td class=\"n\">[0-9]* of [0-9]* ($all$nbsp%)</td><td class=\"n\">[0-9]* of [0-9]* ($above$nbsp%)</td>" report.html &&
  grep -q "<td>GPS</td><td>MP1</td><td class=\"n\">$mp1${nbsp}m</td>" report.html
check $? "the report's figures are those of replay --stats (GPS $all %, $above %, MP1 $mp1 m)"
if command -v xmllint >/dev/null; then
  xmllint --noout report.html 2>err.txt
  check $? "the report with the station section is well-formed ($(head -c 300 err.txt))"
fi

"$cli" report --out nmea.html "$data/small.nmea" 2>/dev/null
check $? "report of an NMEA log: exit 0"
! grep -q 'Station quality' nmea.html
check $? "an NMEA report has no station section"

# An observation file without navigation beside it: refused before anything is written.
cp "$samples/$obs" .
"$cli" report --out alone.html "$obs" 2>err.txt
[ $? = 1 ] && grep -q -- '--nav' err.txt && [ ! -e alone.html ]
check $? "report of observations without navigation: exit 1, names --nav, writes nothing"
"$cli" report --out given.html --nav "$samples/KMS300DNK_R_20221591000_01H_MN.rnx.gz" "$obs" 2>err.txt &&
  grep -q '<h2>Station quality</h2>' given.html
check $? "the same with --nav FILE: the report and its section"

finish
