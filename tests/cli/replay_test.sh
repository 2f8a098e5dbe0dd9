#!/usr/bin/env bash
# End-to-end checks of zenitrax-cli replay: outputs, exit codes and messages.
set -u
cli=$1
data=$2
source "$(dirname "$0")/../support/testlib.sh"

# A small capture: summary, log and resume file against expectations.
"$cli" replay --summary --log "$work/log.txt" --save-resume "$work/s.skl" "$data/small.nmea" >"$work/summary.txt" 2>"$work/err.txt"
check $? "replay exits 0"
diff -u "$data/small.summary" "$work/summary.txt"
check $? "summary matches"
cmp "$data/small.log" "$work/log.txt"
check $? "log matches"
[ "$(stat -c %s "$work/s.skl")" = 262088 ]
check $? "resume file size"

# The same capture from standard input in one-byte chunks gives the same summary.
"$cli" replay --summary --chunk 1 - <"$data/small.nmea" >"$work/stdin.txt"
check $? "stdin replay exits 0"
diff -u "$data/small.summary" "$work/stdin.txt"
check $? "one-byte chunks give the same summary"

# Ticks of any size, across the boundary of two inputs and from a pipe, give
# the same survey and log.
head -c 1001 "$data/small.nmea" >"$work/part1.nmea"
tail -c +1002 "$data/small.nmea" >"$work/part2.nmea"
for chunk in 7 4096 16777216; do
  # shellcheck disable=SC2002 # standard input must be a pipe, as a live stream is, not a file
  cat "$work/part2.nmea" | "$cli" replay --summary --chunk "$chunk" --log "$work/parts.log" "$work/part1.nmea" - >"$work/parts.txt" &&
    diff -q "$data/small.summary" "$work/parts.txt" >/dev/null && cmp -s "$data/small.log" "$work/parts.log"
  check $? "--chunk $chunk over two inputs gives the same survey and log"
done

# A stream of many read blocks gives the same survey and log whether it comes
# from a file or a pipe and however it is cut (reading ahead must never touch
# a block whose ticks are still being surveyed).
"$cli" simulate --hours 1 --seed 9 --output "$work/hour.nmea"
"$cli" replay --summary --chunk 1000000 --log "$work/hour.log" --save-resume "$work/hour.skl" "$work/hour.nmea" >"$work/hour.txt"
check $? "an hour replays"
for run in "$work/hour.nmea" "--chunk 7 -" "--chunk 4096 -" "--chunk 65536 $work/hour.nmea"; do
  # shellcheck disable=SC2086
  "$cli" replay --summary --log "$work/run.log" --save-resume "$work/run.skl" $run <"$work/hour.nmea" >"$work/run.txt" &&
    cmp -s "$work/hour.txt" "$work/run.txt" && cmp -s "$work/hour.log" "$work/run.log" && cmp -s "$work/hour.skl" "$work/run.skl"
  check $? "replay $run gives the same survey, log and summary"
done

# Resume: load, replay again, counts double; --lowest-snr applies after the load.
"$cli" replay --load-resume "$work/s.skl" --lowest-snr 20 --summary --save-resume "$work/s2.skl" "$data/small.nmea" >"$work/resumed.txt"
check $? "resumed replay exits 0"
grep -qx 'maxcoverage: 4' "$work/resumed.txt"
check $? "counts continue after a load"

# Errors before the replay: exit 1, a message, no output written.
"$cli" replay --summary --save-resume "$work/never.skl" "$work/missing.nmea" >"$work/out.txt" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'missing.nmea' "$work/err.txt" && [ ! -e "$work/never.skl" ] && [ ! -s "$work/out.txt" ]
check $? "missing LOG stops the run"
"$cli" replay --load-resume "$work/missing.skl" "$data/small.nmea" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'missing.skl' "$work/err.txt"
check $? "unreadable resume file stops the run"
"$cli" replay --log "$work/no/such/dir/log.txt" "$data/small.nmea" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'log.txt' "$work/err.txt"
check $? "uncreatable log stops the run"

cp "$data/small.nmea" "$work/precious.nmea"
"$cli" replay --log "$work/precious.nmea" "$work/precious.nmea" 2>"$work/err.txt"
[ $? -eq 1 ] && cmp -s "$data/small.nmea" "$work/precious.nmea" && grep -q 'also an input' "$work/err.txt"
check $? "a log that is also an input is refused, the input kept"

# Every output that is an input is refused before anything is written, however
# it is spelt (another path, a hard link), and the input is kept.
"$cli" replay --save-resume "$work/base.skl" "$data/small.nmea"
mkdir -p "$work/in"
for output in --log --save-resume --coverage --skyline --interpolated --projection; do
  for input in log log-by-link log-from-stdin resume; do
    case $output/$input in --save-resume/resume) continue ;; esac # saving back to the loaded survey is the way to continue it
    cp "$data/small.nmea" "$work/in/x.nmea"
    cp "$work/base.skl" "$work/in/x.skl"
    rm -f "$work/in/link"
    case $input in
      log) target="$work/in/../in/x.nmea"; args=("$work/in/x.nmea") ;;
      log-by-link) ln "$work/in/x.nmea" "$work/in/link"; target="$work/in/link"; args=("$work/in/x.nmea") ;;
      log-from-stdin) target="$work/in/x.nmea"; args=(-) ;;
      resume) target="$work/in/x.skl"; args=(--load-resume "$work/in/x.skl" "$data/small.nmea") ;;
    esac
    "$cli" replay --summary "$output" "$target" "${args[@]}" <"$work/in/x.nmea" >"$work/out.txt" 2>"$work/err.txt"
    [ $? -eq 1 ] && grep -q 'also an input' "$work/err.txt" && [ ! -s "$work/out.txt" ] &&
      cmp -s "$data/small.nmea" "$work/in/x.nmea" && cmp -s "$work/base.skl" "$work/in/x.skl"
    check $? "$output naming the $input input is refused"
  done
done
cp "$work/base.skl" "$work/in/same.skl"
"$cli" replay --load-resume "$work/in/same.skl" --save-resume "$work/in/same.skl" --summary "$data/small.nmea" >/dev/null &&
  "$cli" replay --load-resume "$work/in/same.skl" --summary /dev/null | grep -qx 'maxcoverage: 4'
check $? "a survey saved back where it was loaded from continues"

# A picture or survey file that is no regular file is refused before the run.
mkfifo "$work/fifo"
for output in --save-resume --coverage --projection; do
  "$cli" replay --summary "$output" "$work/fifo" "$data/small.nmea" >"$work/out.txt" 2>"$work/err.txt"
  [ $? -eq 1 ] && grep -q 'not a regular file' "$work/err.txt" && [ ! -s "$work/out.txt" ] && [ -p "$work/fifo" ]
  check $? "$output to a FIFO is refused before the run"
done
timeout 10 "$cli" replay --load-resume "$work/fifo" "$data/small.nmea" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'not a regular file' "$work/err.txt"
check $? "--load-resume of a FIFO is refused without waiting"

# An output that fails after the replay is reported; the others are still written.
"$cli" replay --summary --save-resume "$work/no/such/dir/s.skl" "$data/small.nmea" >"$work/out.txt" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 's.skl' "$work/err.txt" && diff -q "$data/small.summary" "$work/out.txt" >/dev/null
check $? "failed save reported, summary still written"

# A file of the wrong size is not a resume file: the survey starts empty.
head -c 100 /dev/zero >"$work/short.skl"
"$cli" replay --load-resume "$work/short.skl" --summary "$data/small.nmea" >"$work/out.txt" 2>"$work/err.txt" &&
  diff -q "$data/small.summary" "$work/out.txt" >/dev/null && grep -q 'not a resume file' "$work/err.txt"
check $? "wrong-size resume file is ignored with a warning"

# Pictures: byte for byte as reviewed, and an unwritable one does not stop the other.
"$cli" replay --coverage "$work/c.bmp" --skyline "$work/s.bmp" "$data/small.nmea"
check $? "pictures exit 0"
cmp "$data/small-coverage.bmp" "$work/c.bmp" && cmp "$data/small-skyline.bmp" "$work/s.bmp"
check $? "pictures match"
rm -f "$work/s.bmp"
"$cli" replay --coverage "$work/no/such/dir/c.bmp" --skyline "$work/s.bmp" "$data/small.nmea" 2>"$work/err.txt"
[ $? -eq 1 ] && grep -q 'c.bmp' "$work/err.txt" && cmp -s "$data/small-skyline.bmp" "$work/s.bmp"
check $? "unwritable picture reported, the other written"

# Interpolation: a half-hour survey completes; the hand-written capture has too
# few cells, which is reported with status 3 while the other outputs are written.
"$cli" simulate --hours 0.5 --seed 3 >"$work/sim30.nmea"
"$cli" replay --interpolated "$work/i.bmp" --projection "$work/pp.bmp" --palette "$work/sim30.nmea"
check $? "interpolation exits 0"
cmp "$data/sim30-interpolated.bmp" "$work/i.bmp" && cmp "$data/sim30-projection-palette.bmp" "$work/pp.bmp"
check $? "interpolated pictures in colour match"
"$cli" replay --projection "$work/p.bmp" "$work/sim30.nmea" && cmp "$data/sim30-projection.bmp" "$work/p.bmp"
check $? "grey projection matches"
"$cli" replay --interpolated "$work/never.bmp" --projection "$work/never2.bmp" --summary "$data/small.nmea" >"$work/out.txt" 2>"$work/err.txt"
[ $? -eq 3 ] && [ ! -e "$work/never.bmp" ] && [ ! -e "$work/never2.bmp" ] && grep -q 'interpolation' "$work/err.txt" &&
  diff -q "$data/small.summary" "$work/out.txt" >/dev/null
check $? "incomplete fill: status 3, no pictures, summary written"

# Usage errors.
"$cli" replay --chunk 0 "$data/small.nmea" 2>/dev/null
[ $? -eq 2 ]
check $? "--chunk 0 is a usage error"
"$cli" replay 2>/dev/null
[ $? -eq 2 ]
check $? "replay without LOG is a usage error"

# simulate is deterministic and replayable.
"$cli" simulate --hours 0.02 --seed 4 --output "$work/sim.nmea" && "$cli" simulate --hours 0.02 --seed 4 >"$work/sim2.nmea"
check $? "simulate exits 0"
cmp -s "$work/sim.nmea" "$work/sim2.nmea"
check $? "simulate is deterministic"

finish
