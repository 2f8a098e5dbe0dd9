#!/usr/bin/env bash
# A simulated station hour positioned by Debian's RTKLIB (rnx2rtkp, single
# point): its positions agree with the header's to a few metres only when
# orbits, clocks, ranges and the atmosphere of both files hang together as
# a real receiver's and a real navigation message's do; and its look angles
# keep what is observed to the site's open sky. Skipped without RTKLIB.
set -u
cli=$1
source "$(dirname "$0")/../support/testlib.sh"

command -v rnx2rtkp >/dev/null || skip "rnx2rtkp is not installed (package rtklib): no outside check of the simulated files"

for site in garden harbour; do
  "$cli" simulate --format rinex --site $site --hours 1 --obs "$work/$site.obs" --nav "$work/$site.nav"
  check $? "simulate --format rinex --site $site exits 0"
done

# The files carry the broadcast ionosphere's coefficients and the simulated
# delays follow them and a standard troposphere, as rnx2rtkp models them when
# asked to (its own default leaves both out, which alone puts heights ~10 m
# off). navsys: 1 GPS, 4 GLONASS, 8 Galileo, 32 BeiDou.
# Rows: site, its latitude and longitude (the antenna is 100 m up), navsys,
# the distance allowed [m], what is used.
for row in "garden 50.9406 6.9581 45 1 all four systems" "garden 50.9406 6.9581 1 2 GPS" \
  "garden 50.9406 6.9581 4 2 GLONASS" "garden 50.9406 6.9581 8 2 Galileo" "garden 50.9406 6.9581 32 2 BeiDou" \
  "harbour -33.8688 151.2093 45 1 all four systems south of the equator"; do
  read -r site lat lon navsys limit name <<<"$row"
  printf 'pos1-posmode =single\npos1-ionoopt =brdc\npos1-tropopt =saas\npos1-elmask =10\npos1-navsys =%s\n' \
    "$navsys" >"$work/spp.conf"
  rnx2rtkp -k "$work/spp.conf" -o "$work/out.pos" "$work/$site.obs" "$work/$site.nav" 2>/dev/null
  # The mean of the epochs' solutions, north, east and up of the site [m].
  result=$(awk -v lat="$lat" -v lon="$lon" '
    !/^%/ && NF >= 5 { n++; north += ($3 - lat) * 111250; east += ($4 - lon) * 111250 * cos(lat * 3.14159265 / 180); up += $5 - 100 }
    END { if (n == 0) { print "none"; exit } printf "%d %.2f %.2f %.2f %.2f\n", n, north / n, east / n, up / n, sqrt(north * north + east * east + up * up) / n }' \
    "$work/out.pos")
  read -r epochs _ _ _ error <<<"$result"
  [ "$epochs" != none ] && [ "$epochs" -ge 100 ] && awk -v e="$error" -v l="$limit" 'BEGIN { exit !(e < l) }'
  check $? "rnx2rtkp places the antenna within $limit m from $name ($result: epochs, north, east, up, distance)"
done

# RTKLIB's own look angles of what the file holds: no satellite it places
# behind the garden's house, shed or roof (2 degrees of edge allowed, its
# angles have one decimal) is in the file.
"$cli" simulate --format rinex --site garden --hours 1 --obs "$work/g.obs" --nav "$work/g.nav" --truth "$work/g.csv" \
  --sky-truth "$work/sky.csv"
printf 'pos1-posmode =single\npos1-ionoopt =brdc\npos1-tropopt =saas\npos1-elmask =0\npos1-navsys =45\n' >"$work/spp.conf"
rnx2rtkp -k "$work/spp.conf" -y 2 -o "$work/g.pos" "$work/g.obs" "$work/g.nav" 2>/dev/null
# $SAT,week,seconds,satellite,frequency,azimuth,elevation,...
result=$(awk -F, 'NR == FNR { if (FNR > 1) hard[$1] = $2; next }
  /^[$]SAT/ { a = int($6) % 360; b = (a + 1) % 360; h = hard[a] < hard[b] ? hard[a] : hard[b]; n++; if ($7 < h - 2.1) behind++ }
  END { printf "%d %d\n", n, behind }' "$work/g.csv" "$work/g.pos.stat")
read -r seen behind <<<"$result"
[ "$seen" -gt 2000 ] && [ "$behind" -eq 0 ]
check $? "no satellite RTKLIB places behind an obstruction is observed ($seen looked at, $behind behind)"

# And its look angles are the simulator's own, to the tenth of a degree it
# prints them with (the hour is Monday's first: GPS seconds of week 86400 on).
result=$(awk -F, 'NR == FNR {
    if (FNR > 1 && $4 ~ /^S[12]/) {
      split(substr($1, 12, 8), t, ":")
      key = sprintf("%d %s%02d", 86400 + (t[1] * 3600 + t[2] * 60 + t[3] + 18) % 86400, $2, $3)
      az[key] = $5; el[key] = $6
    }
    next
  }
  /^[$]SAT/ {
    key = sprintf("%d %s", $3, $4)
    if (!(key in az)) { missing++; next }
    n++; d = $6 - az[key]; if (d > 180) d -= 360; if (d < -180) d += 360
    e = $7 - el[key]; if (d < 0) d = -d; if (e < 0) e = -e; if (d > worst) worst = d; if (e > worst) worst = e
  }
  END { printf "%d %d %.3f\n", n, missing, worst }' "$work/sky.csv" "$work/g.pos.stat")
read -r compared missing worst <<<"$result"
[ "$compared" -gt 2000 ] && [ "$missing" -eq 0 ] && awk -v w="$worst" 'BEGIN { exit !(w <= 0.06) }'
check $? "RTKLIB's azimuths and elevations are the sky truth's ($compared compared, $missing missing, worst $worst deg)"

finish
