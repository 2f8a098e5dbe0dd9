#!/usr/bin/env bash
# zenitrax-cli's site answers on real receiver recordings: every one gives a
# clean exit and finite figures, and what each recording is comes through:
# a dual-band receiver's bands, a drive that is no site survey, seconds of
# data that are not enough to judge a site.
#
#   recordings_test.sh ZENITRAX_CLI SAMPLES_DIR
set -u
cli=$1 samples=$2
source "$(dirname "$0")/../support/testlib.sh"
[ -d "$samples" ] || skip "recordings folder $samples is absent"

for log in "$samples"/*.log; do
  name=$(basename "$log")
  "$cli" replay --stats "$log" > "$work/$name.stats" 2> "$work/$name.err"
  check $? "$name: replay --stats exits 0"
  ! grep -qiwE 'nan|inf|-nan' "$work/$name.stats"
  check $? "$name: every figure is finite"
  grep -q '^verdict: ' "$work/$name.stats"
  check $? "$name: a verdict"
  "$cli" report --out "$work/$name.html" "$log" 2> "$work/$name.err"
  check $? "$name: report exits 0"
  ! grep -qiwE 'nan|inf' "$work/$name.html" && ! grep -q "$samples" "$work/$name.html"
  check $? "$name: the report has finite figures and names its input without its folder"
done

stats() { cat "$work/$1.stats"; }

# The u-blox F9P: four systems, each on two bands (BeiDou's second band comes
# without a signal ID, so it is unspecified), a fixed antenna, half a minute.
f9p=gpsd-ublox-zed-f9p-nmea.log
if [ -f "$samples/$f9p" ]; then
  stats $f9p | grep -qx 'satellites: GPS 12, GLONASS 10, Galileo 9, BeiDou 10'
  check $? "F9P: the satellites of all four systems"
  stats $f9p | grep -qx 'signals: GPS L1 C/A, L2C-L; GLONASS G1 C/A, G2 C/A; Galileo E5b, E1; BeiDou unspecified, B1I'
  check $? "F9P: both bands of every system"
  stats $f9p | grep -q '^position: 45.877567 S, 170.500111 E (spread 0 m'
  check $? "F9P: the position from RMC and GGA"
  stats $f9p | grep -q '^verdict: Not enough yet: 28 s of receiver time'
  check $? "F9P: half a minute is not enough to judge a site"
fi

# A drive: kilometres between the fixes make it no site survey, and no horizon
# is written for it.
drive=aerorust_nmea-nmea1.log
if [ -f "$samples/$drive" ]; then
  stats $drive | grep -q '^verdict: The antenna moved during the survey'
  check $? "the drive: the antenna moved"
  stats $drive | grep -qx 'horizon: 0 estimated, 0 upper-bound, 360 unknown'
  check $? "the drive: every direction unknown"
  "$cli" replay --horizon "$work/drive.csv" "$samples/$drive" 2> "$work/drive.err"
  [ $? -eq 1 ] && [ ! -e "$work/drive.csv" ] && grep -q 'antenna moved' "$work/drive.err"
  check $? "the drive: no horizon file, exit 1, and why"
fi

# Seconds of one receiver that saw satellites high alone: bounds, no blocked
# sector.
short=gpsd-gr601-w.log
if [ -f "$samples/$short" ]; then
  stats $short | grep -qx 'worst_sector: none' && stats $short | grep -q '^verdict: Not enough yet'
  check $? "seconds of data name no blocked sector"
fi

finish
