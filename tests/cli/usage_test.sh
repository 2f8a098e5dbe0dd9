#!/usr/bin/env bash
# Usage errors of every subcommand: exit status 2, one message naming what was
# wrong, nothing created. One row per case: arguments | message fragment.
set -u
cli=$1
source "$(dirname "$0")/../support/testlib.sh"
cd "$work" || fail "no work folder"
while IFS='|' read -r arguments expected; do
  [ -z "$arguments" ] && continue
  eval "set -- $arguments"
  "$cli" "$@" >out.txt 2>err.txt
  status=$?
  [ "$status" -eq 2 ] && grep -qF -- "$expected" err.txt && [ "$(wc -l <err.txt)" -ge 1 ] &&
    [ ! -s out.txt ] && ! find . -mindepth 1 -maxdepth 1 ! -name out.txt ! -name err.txt | grep -q .
  check $? "zenitrax-cli $arguments (status $status): $(cat err.txt)"
done <<'ROWS'
replay|needs at least one LOG
replay --chunk 0 in.nmea|--chunk takes a byte count from 1 to 16777216, not "0"
replay --chunk 16777217 in.nmea|--chunk takes a byte count from 1 to 16777216
replay --chunk in.nmea|--chunk takes a byte count from 1 to 16777216, not "in.nmea"
replay --lowest-snr 50 in.nmea|--lowest-snr takes a whole number from 1 to 49, not "50"
replay --lowest-snr 0 in.nmea|--lowest-snr takes a whole number from 1 to 49
replay --lowest-snr x20 in.nmea|--lowest-snr takes a whole number from 1 to 49
replay --log '' in.nmea|--log takes a file name, not ""
replay in.nmea --coverage|--coverage needs a file name
replay --frobnicate in.nmea|unknown replay option "--frobnicate"
record extra|unexpected record argument "extra"
record --port|--port needs a file name
record --com 9|--com takes a port number 1 to 8, or N=PATH, not "9"
record --com 1=|--com takes a port number 1 to 8, or N=PATH
record --port /dev/null --autosave 10000000000|--autosave takes a number of seconds from 1 to 31536000
record --port /dev/null --autosave 0|--autosave takes a number of seconds from 1
record --port /dev/null --duration -1|--duration takes a number of seconds from 0 on, not "-1"
record --port /dev/null --duration inf|--duration takes a number of seconds from 0 on
record --log log.txt|record needs --com N or --port PATH
record --com 1 --port /dev/null|not both
record --port /dev/null --baud 300|--baud takes a standard rate from 1200 to 921600
record --port /dev/null --baud 9601|--baud takes a standard rate from 1200 to 921600
ports --baud fast|--baud takes a standard rate from 1200 to 921600, or auto
record --port /dev/null --survey s.zsv --load-resume s.skl|--survey and --load-resume do not go together
replay --survey s.zsv --load-resume s.skl in.nmea|--survey and --load-resume do not go together
horizon --survey s.zsv --load-resume s.skl --out h.csv|--survey and --load-resume do not go together
horizon --out h.csv|horizon needs --load-resume FILE or --survey FILE
report --survey s.zsv --load-resume s.skl --out r.html|--survey and --load-resume do not go together
ports --com|--com needs a port number 1 to 8, or N=PATH
ports extra|unexpected ports argument "extra"
ports --port /dev/null|unknown ports option "--port"
simulate --hours nan|--hours takes a number of hours from 0 to 8760, not "nan"
simulate --hours 9000|--hours takes a number of hours from 0 to 8760
simulate --seed -1|--seed takes a whole number from 0
simulate --baud 299|--baud takes a rate from 300 to 4000000
simulate --elevation-mask 91|--elevation-mask takes an elevation in degrees from 0 to 90, not "91"
simulate --receiver gps|--receiver takes single or dual, not "gps"
simulate --pty --output sim.nmea|do not go together
simulate sim.nmea|unexpected simulate argument "sim.nmea"
simulate --format rinex --obs day.obs|--format rinex needs --obs FILE and --nav FILE
simulate --format rinex --obs day.obs --nav day.nav --interval 0|--interval takes a number of seconds from 1 to 3600, not "0"
simulate --format rinex --obs day.obs --nav day.nav --start 2024-13-01|--start takes a date YYYY-MM-DD, not "2024-13-01"
simulate --format rinex --obs day.obs --nav day.nav --pty|not of --format rinex
simulate --nav day.nav|go with --format rinex
replay --horizon h.json in.nmea|--horizon takes a file name ending in .csv, .hrz, .hpts or .geojson, or a folder ending in /
horizon --load-resume s.skl --out h.csv --format kml|--format takes one of csv, hrz, apcc, rtklib, stellarium, hpts, geojson, not "kml"
horizon --load-resume s.skl --out mask.txt|or name the format with --format
horizon --load-resume s.skl --format geojson --out h.geojson|needs the site's position
horizon --load-resume s.skl --out h.csv --latitude 48|give --latitude and --longitude together
horizon --load-resume s.skl --out h.csv --longitude 181|--longitude takes a longitude in degrees from -180 to 180
compare before.skl --out changes.csv|compare needs BEFORE and AFTER
compare a.skl b.skl c.skl --out changes.csv|compare needs BEFORE and AFTER
compare a.skl b.skl|and --out FILE
compare a.skl b.skl --out|--out needs a file name
decompress|decompress needs at least one FILE
decompress a.crx --out|--out needs a file name
decompress --frobnicate a.crx|unknown decompress option "--frobnicate"
frobnicate|unknown command "frobnicate"
ROWS
finish
