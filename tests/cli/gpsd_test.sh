#!/usr/bin/env bash
# record from the real gpsd: a recording on a pseudo-terminal is gpsd's
# device; record watches gpsd, and so does gpspipe, which captures what gpsd
# passed on. The resume file must equal replay of that capture.
#
#   gpsd_test.sh ZENITRAX_CLI PTYFEEDER
set -uo pipefail
cli=$1 feeder=$2
source "$(dirname "$0")/../support/testlib.sh"
if ! command -v gpsd > /dev/null || ! command -v gpspipe > /dev/null; then
  fail "gpsd and gpspipe are needed (Debian packages gpsd and gpsd-clients)"
fi
# Whether something listens on the port; how many clients are connected to it.
listening() { (echo > "/dev/tcp/127.0.0.1/$port") 2> /dev/null; }
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
clients() { awk -v port="$(printf '%04X' "$port")" '$4 == "01" && $3 ~ ":" port "$"' /proc/net/tcp /proc/net/tcp6 | wc -l; }
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
watching() { [ "$(clients)" -ge 2 ] && grep -aq '"class":"WATCH"' "$work/capture.raw"; }

"$cli" simulate --hours 0.1 --seed 21 --output "$work/recording.nmea" || fail "no recording"
"$feeder" "$work/recording.nmea" "$work/start" "$work/done" > "$work/pty" &
pids+=("$!")
waitfor 10 test -s "$work/pty" || fail "the feeder gave no device"
# A free port on loopback for this gpsd.
port=$((20000 + RANDOM % 20000))
while listening; do port=$((port + 1)); done
gpsd -N -n -b -S "$port" -F "$work/gpsd.sock" "$(head -n1 "$work/pty")" > "$work/gpsd.log" 2>&1 &
pids+=("$!")
waitfor 10 listening || fail "gpsd does not listen: $(cat "$work/gpsd.log")"

"$cli" record --port "gpsd://127.0.0.1:$port" --save-resume "$work/record.skl" --log "$work/record.log" 2> "$work/record.err" &
record=$!
pids+=("$record")
gpspipe -r "127.0.0.1:$port" > "$work/capture.raw" 2> "$work/gpspipe.err" &
pids+=("$!")
# Both watchers connected, and gpsd has answered gpspipe's watch.
waitfor 10 watching || fail "the watchers did not connect to gpsd"
touch "$work/start"
waitfor 60 test -e "$work/done" || fail "the recording was not taken from the line"
# The last sentence through gpsd to both watchers: gpspipe shows it, and the
# log of record holds all of what gpsd passed on but the last sentence, which
# waits for the next "$". gpspipe shows gpsd's own reports as lines starting
# with "{"; what gpsd passed on of the receiver is everything else.
last=$(tail -n 1 "$work/recording.nmea" | tr -d '\r')
waitfor 10 grep -aqF "$last" "$work/capture.raw" || fail "gpsd did not pass the last sentence on"
grep -av '^{' "$work/capture.raw" > "$work/passed.nmea" || true
[ -s "$work/passed.nmea" ] || fail "gpsd passed nothing on: $(cat "$work/gpsd.log")"
"$cli" replay --save-resume "$work/replay.skl" --log "$work/replay.log" "$work/passed.nmea" || fail "replay failed"
waitfor 10 heldback "$work/record.log" "$work/replay.log" || true # the comparisons below tell what is missing
kill -TERM "$record"
wait "$record" || fail "record failed: $(cat "$work/record.err")"

cmp "$work/record.skl" "$work/replay.skl"
check $? "resume file from gpsd equals replay of what gpsd passed on"
cmp "$work/record.log" "$work/replay.log"
check $? "log from gpsd equals replay"
! grep -aq '"class"' "$work/record.log"
check $? "gpsd's reports never reach the sentence path"
echo "gpsd: record over gpsd against replay of the $(wc -l < "$work/passed.nmea") lines gpsd passed on"
finish
