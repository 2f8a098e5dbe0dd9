#!/usr/bin/env bash
# record from NMEA over TCP: byte-identical to replay of the bytes delivered,
# across a dropped and re-accepted connection, and under a flood of a whole
# day sent as fast as it is taken.
#
#   network_test.sh ZENITRAX_CLI TCPSERVE [PEAK_KB]
#
# PEAK_KB bounds the resident memory under the flood (0: not checked, for the
# sanitizer build, whose shadow memory and quarantine grow on their own).
set -uo pipefail
cli=$1 serve=$2 peaklimit=${3:-120000}
source "$(dirname "$0")/../support/testlib.sh"

# 1. A connection dropped mid-sentence and accepted again: nothing delivered is lost.
"$cli" simulate --hours 0.5 --seed 11 --output "$work/half.nmea" || fail "no stream to serve"
size=$(stat -c %s "$work/half.nmea")
drop=$((size / 2 + 17))
"$serve" "$work/half.nmea" "$work/port1" --drop-at "$drop" &
pids+=("$!")
waitfor 10 test -s "$work/port1" || fail "the server gave no port"
"$cli" record --port "tcp://127.0.0.1:$(cat "$work/port1")" --duration 9 \
  --save-resume "$work/tcp.skl" --log "$work/tcp.log" 2> "$work/record1.err"
grep -q "stopped answering" "$work/record1.err"
check $? "the drop is reported"
grep -q "reopened" "$work/record1.err"
check $? "the connection is taken up again"
# What was delivered: the bytes before the drop, then the rest from the next "$".
head -c "$drop" "$work/half.nmea" > "$work/delivered.nmea"
tail -c +"$((drop + 1))" "$work/half.nmea" > "$work/after-drop.nmea"
offset=$(grep -abo -m1 '\$' "$work/after-drop.nmea" | cut -d: -f1)
tail -c +"$((offset + 1))" "$work/after-drop.nmea" >> "$work/delivered.nmea"
"$cli" replay --save-resume "$work/replay.skl" --log "$work/replay.log" "$work/delivered.nmea"
cmp "$work/tcp.skl" "$work/replay.skl"
check $? "resume file after the drop equals replay"
cmp "$work/tcp.log" "$work/replay.log"
check $? "log after the drop equals replay"

# 2. A refused connection at start is an error, as a missing serial port is.
! "$cli" record --port "tcp://127.0.0.1:1" --duration 1 2> "$work/refused.err"
check $? "a refused address is not accepted"
grep -q "cannot open tcp://127.0.0.1:1" "$work/refused.err"
check $? "a clear message for a refused address: $(cat "$work/refused.err")"

# 3. A flood: a whole day as fast as the connection takes it.
"$cli" simulate --hours 24 --seed 2 --output "$work/day.nmea" || fail "no day to serve"
"$serve" "$work/day.nmea" "$work/port2" &
pids+=("$!")
waitfor 60 test -s "$work/port2" || fail "the server gave no port"
"$cli" record --port "tcp://127.0.0.1:$(cat "$work/port2")" --duration 12 --save-resume "$work/flood.skl" 2> /dev/null &
record=$!
peak=0
size=$(stat -c %s "$work/day.nmea")
while kill -0 "$record" 2> /dev/null; do
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$record/status" 2> /dev/null || echo 0)
  [ "${rss:-0}" -gt "$peak" ] && peak=$rss
  sleep 0.05
done
wait "$record"
check $? "record goes through the flood"
"$cli" replay --save-resume "$work/flood-replay.skl" "$work/day.nmea"
cmp "$work/flood.skl" "$work/flood-replay.skl"
check $? "the flooded survey equals replay"
[ "$peaklimit" -eq 0 ] || [ "$peak" -lt "$peaklimit" ]
check $? "resident memory stays bounded under the flood (it grew to $peak kB)"
echo "network sources: flood of $((size / 1000000)) MB, peak resident memory $((peak / 1024)) MB"
finish
