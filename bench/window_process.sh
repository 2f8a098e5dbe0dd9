#!/usr/bin/env bash
# The desktop program as a process, offscreen: start-up to its first frame
# (an upper bound: the whole run of a window that quits as soon as it has
# painted); with a receiver at 4800 baud for a while, and with the site view
# open too and a four-system dual-band receiver at 1.5 KB/s, its CPU time and
# its peak resident memory.
#
#   window_process.sh ZENITRAX ZENITRAX_CLI [SECONDS]
set -euo pipefail
app=$1 cli=$2 seconds=${3:-60}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$app" --quit-after 0 --no-autosave --screenshot "$work/first.png" > /dev/null 2>&1
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
echo "start-up to first frame (whole run, best of 5): ${best} ms"

# measure LABEL SIMULATE-OPTIONS -- WINDOW-OPTIONS: a receiver on a new
# pseudo-terminal as COM 1 of the window; after start-up, the window's CPU
# time over $seconds and its peak resident memory.
measure() {
  local label=$1 simulate=() window=() server app_pid
  shift
  while [ "$1" != "--" ]; do simulate+=("$1"); shift; done
  shift
  window=("$@")
  : > "$work/pty"
  "$cli" simulate --pty "${simulate[@]}" > "$work/pty" &
  server=$!
  pids+=("$server")
  for _ in $(seq 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
  "$app" --no-autosave --com "1=$(head -n1 "$work/pty")" "${window[@]}" > /dev/null 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
  sleep 3 # past start-up
  local ticks before after used
  ticks=$(getconf CLK_TCK)
  read -r -a before < <(cut -d' ' -f14,15 "/proc/$app_pid/stat")
  sleep "$seconds"
  read -r -a after < <(cut -d' ' -f14,15 "/proc/$app_pid/stat")
  used=$(( (after[0] + after[1]) - (before[0] + before[1]) ))
  awk -v used="$used" -v ticks="$ticks" -v seconds="$seconds" -v label="$label" \
    'BEGIN { printf "CPU %s: %.2f %% of one core over %d s\n", label, 100 * used / ticks / seconds, seconds }'
  echo "peak resident memory $label: $(awk '/VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$app_pid/status")"
  kill "$app_pid" "$server" 2>/dev/null || true
  wait "$app_pid" "$server" 2>/dev/null || true
}

measure "with a receiver at 4800 baud" --baud 4800 --
# The simulator paces its terminal at a tenth of --baud characters a second:
# 15000 gives the 1.5 KB/s of a four-system dual-band receiver, on a line the
# window opens at 38400 baud.
measure "with both windows open and a dual-band receiver at 1.5 KB/s" --baud 15000 --receiver dual -- \
  --baud 38400 --site-view
