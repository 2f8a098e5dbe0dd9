#!/usr/bin/env bash
# record from the real gpsd: a recording on a pseudo-terminal is gpsd's
# device; record watches gpsd, and so does gpspipe, which captures what gpsd
# passed on. The resume file must equal replay of that capture.
#
#   gpsd_test.sh ZENITRAX_CLI PTYFEEDER
set -euo pipefail
cli=$1 feeder=$2
if ! command -v gpsd > /dev/null || ! command -v gpspipe > /dev/null; then
  echo "FAILED: gpsd and gpspipe are needed (Debian packages gpsd and gpsd-clients)" >&2
  exit 1
fi
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
waitfor() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done; fail "timed out: $1"; }

"$cli" simulate --hours 0.1 --seed 21 --output "$work/recording.nmea"
"$feeder" "$work/recording.nmea" "$work/start" "$work/done" > "$work/pty" &
pids+=($!)
waitfor '[ -s "$work/pty" ]'
# A free port on loopback for this gpsd.
port=$((20000 + RANDOM % 20000))
while (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; do port=$((port + 1)); done
gpsd -N -n -b -S "$port" -F "$work/gpsd.sock" "$(head -n1 "$work/pty")" > "$work/gpsd.log" 2>&1 &
pids+=($!)
waitfor '(echo > /dev/tcp/127.0.0.1/$port) 2> /dev/null'

"$cli" record --port "gpsd://127.0.0.1:$port" --save-resume "$work/record.skl" --log "$work/record.log" 2> "$work/record.err" &
record=$!
pids+=($record)
gpspipe -r "127.0.0.1:$port" > "$work/capture.raw" 2> "$work/gpspipe.err" &
pids+=($!)
sleep 2 # both watchers connected
touch "$work/start"
waitfor '[ -e "$work/done" ]'
sleep 2 # the last sentences through gpsd to both watchers
kill -TERM "$record"
wait "$record" || fail "record failed: $(cat "$work/record.err")"

# gpspipe shows gpsd's own reports as lines starting with "{"; what gpsd
# passed on of the receiver is everything else.
grep -av '^{' "$work/capture.raw" > "$work/passed.nmea" || true
[ -s "$work/passed.nmea" ] || fail "gpsd passed nothing on: $(cat "$work/gpsd.log")"
"$cli" replay --save-resume "$work/replay.skl" --log "$work/replay.log" "$work/passed.nmea"
cmp "$work/record.skl" "$work/replay.skl" || fail "resume file from gpsd differs from replay of what gpsd passed on"
cmp "$work/record.log" "$work/replay.log" || fail "log from gpsd differs from replay"
grep -aq '"class"' "$work/record.log" && fail "gpsd's reports reached the sentence path"
echo "gpsd: record over gpsd equals replay of the $(wc -l < "$work/passed.nmea") lines gpsd passed on"
