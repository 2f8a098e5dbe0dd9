#!/usr/bin/env bash
# Station files as processes: replay --stats of a 24-hour, 30-second station
# day against the time RTKLIB's convbin takes to read the same plain file
# and write it as RINEX again (the goal: at most a quarter of it), and the
# peak memory of one day against a month of days.
#
#   station_process.sh ZENITRAX_CLI SAMPLES_DIR
set -euo pipefail
cli=$1 samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! command -v convbin >/dev/null; then
  echo "convbin absent (apt-get install rtklib): station file benchmark skipped"
  exit 0
fi

# Best of three, whole process: wall seconds and peak resident kilobytes.
measure() {
  local best="" memory="" took rss
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    read -r took rss <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($took < $best)}"; then best=$took; memory=$rss; fi
  done
  echo "$best $memory"
}

day() {
  local label=$1 plain=$2 nav=$3 ours theirs
  read -r ours oursmem < <(measure "$cli" replay --stats --nav "$nav" "$plain")
  read -r theirs _ < <(measure convbin -r rinex "$plain" -o "$work/again.obs" -d "$work")
  awk -v l="$label" -v o="$ours" -v t="$theirs" -v m="$oursmem" -v s="$(stat -c %s "$plain")" 'BEGIN {
    printf "%s (%.1f MB plain): replay --stats %.2f s (%d MB peak), convbin %.2f s: %.2f of convbin (goal 0.25)\n",
      l, s / 1e6, o, m / 1024, t, (t > 0 ? o / t : 0) }'
}

# The simulated four-system day of the project's garden site.
"$cli" simulate --format rinex --site garden --hours 24 --obs "$work/garden.rnx" --nav "$work/garden.nav" >/dev/null 2>&1 &&
  day "simulated four-system day" "$work/garden.rnx" "$work/garden.nav"

# A real day, decompressed first.
if [ -f "$samples/NYA100NOR_S_20241270000_01D_30S_MO.crx.gz" ]; then
  "$cli" decompress --out "$work" "$samples/NYA100NOR_S_20241270000_01D_30S_MO.crx.gz" >/dev/null
  gzip -dc "$samples/NYA100NOR_S_20241270000_01D_GN.rnx.gz" >"$work/nya.nav"
  gzip -dc "$samples/NYA100NOR_S_20241270000_01D_EN.rnx.gz" >>"$work/nya.nav"
  day "real day (Ny-Alesund)" "$work/NYA100NOR_S_20241270000_01D_30S_MO.rnx" "$work/nya.nav"
fi

# Peak memory: one day against thirty days of the same file, each a stream of its own.
if [ -f "$work/garden.rnx" ]; then
  files=()
  for i in $(seq 1 30); do ln -s "$work/garden.rnx" "$work/day$i.rnx"; files+=("$work/day$i.rnx"); done
  read -r _ one < <(measure "$cli" replay --stats --nav "$work/garden.nav" "$work/garden.rnx")
  read -r took month < <(measure "$cli" replay --stats --nav "$work/garden.nav" "${files[@]}")
  awk -v o="$one" -v m="$month" -v t="$took" 'BEGIN {
    printf "peak memory: one day %d MB, thirty days %d MB (%.2f of one day, goal at most 2; %.1f s)\n", o / 1024, m / 1024, m / o, t }'
fi
