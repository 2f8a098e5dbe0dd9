#!/usr/bin/env bash
# The desktop program as a process, offscreen: start-up to its first frame
# (an upper bound: the whole run of a window that quits as soon as it has
# painted), and with a receiver at 4800 baud for a while its CPU time and
# its peak resident memory.
#
#   window_process.sh ZENITRAX ZENITRAX_CLI [SECONDS]
set -euo pipefail
app=$1 cli=$2 seconds=${3:-60}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT

best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$app" --quit-after 0 --no-autosave --screenshot "$work/first.png" > /dev/null 2>&1
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
echo "start-up to first frame (whole run, best of 5): ${best} ms"

"$cli" simulate --pty --baud 4800 > "$work/pty" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
"$app" --no-autosave --com "1=$(head -n1 "$work/pty")" > /dev/null 2>&1 &
app_pid=$!
pids+=($app_pid)
sleep 3 # past start-up
ticks=$(getconf CLK_TCK)
read -r -a before < <(cut -d' ' -f14,15 "/proc/$app_pid/stat")
sleep "$seconds"
read -r -a after < <(cut -d' ' -f14,15 "/proc/$app_pid/stat")
used=$(( (after[0] + after[1]) - (before[0] + before[1]) ))
awk -v used="$used" -v ticks="$ticks" -v seconds="$seconds" \
  'BEGIN { printf "CPU with a receiver at 4800 baud: %.2f %% of one core over %d s\n", 100 * used / ticks / seconds, seconds }'
echo "peak resident memory: $(awk '/VmHWM/ { printf "%.1f MB", $2 / 1024 }' "/proc/$app_pid/status")"
