#!/usr/bin/env bash
# The desktop program under a real X server, used as a person would: a
# recording arrives on a pseudo-terminal as COM 1, then the survey is saved
# and the three pictures exported through the menu and the file dialogs. Every
# file must equal what zenitrax-cli replay makes of the same bytes.
#
#   window_e2e.sh ZENITRAX ZENITRAX_CLI PTYFEEDER WORKDIR
set -uo pipefail
app=$1 cli=$2 feeder=$3 work=$4 # the work folder is kept, screenshot and all
source "$(dirname "$0")/../support/testlib.sh"
mkdir -p "$work/survey"
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# A quarter of an hour of the simulated receiver; the "$" after it hands the
# last sentence on, as the next sentence of a live stream would.
"$cli" simulate --hours 0.1 --seed 5 --output "$work/recording.nmea" || fail "no recording"
cp "$work/recording.nmea" "$work/feed.nmea"
printf '$' >> "$work/feed.nmea"

startxvfb 1024x900x24
unset QT_QPA_PLATFORM
# What the window keeps between starts (choices, the autosave) stays in here.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$feeder" "$work/feed.nmea" "$work/start" "$work/done" > "$work/pty" &
pids+=("$!")
waitfile "$work/pty" 10
"$app" --com "1=$(head -n1 "$work/pty")" --survey-dir "$work/survey" > "$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zenitrax$' | head -n1)
[ -n "$window" ] || fail "the window did not appear"

touch "$work/start"
# Done once the window has taken every byte and the line has been quiet for
# half a second: the poll ticks of that time have handed it all on.
waitfor 60 test -e "$work/done" || fail "the recording was not taken from the line"

menu() { # ITEM-NUMBER in the File menu
  xdotool mousemove --window "$window" 15 10 click 1
  waitpopup 10 || fail "the File menu did not open"
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}
answer() { # DIALOG-TITLE FILE
  local dialog
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$dialog" ] || fail "no \"$1\" dialog"
  # The focus comes before the keys in the window's queue of events.
  xdotool mousemove --window "$dialog" 20 20 windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  waitfile "$2" 10
}

menu 1; answer "Save As" "$work/survey/window.skl"
menu 3; answer "Save As" "$work/survey/window-coverage.bmp"
menu 4; answer "Save As" "$work/survey/window-skyline.bmp"
# The interpolation button (client 288,328 73 x 25, below a menu bar of about 22 px).
# The click draws the interpolated picture before the window takes its next
# event, the menu's click below.
xdotool mousemove --window "$window" 324 362 click 1
menu 5; answer "Save As" "$work/survey/window-interpolated.bmp"
import -window "$window" "$work/window.png" 2>/dev/null || xwd -id "$window" -out "$work/window.xwd"
menu 6
waitfor 5 ended
check $? "\"close\" ends the program"

"$cli" replay --save-resume "$work/replay.skl" --coverage "$work/replay-coverage.bmp" \
  --skyline "$work/replay-skyline.bmp" --interpolated "$work/replay-interpolated.bmp" "$work/feed.nmea"
cmp "$work/survey/window.skl" "$work/replay.skl"
check $? "resume files equal"
cmp "$work/survey/window-coverage.bmp" "$work/replay-coverage.bmp"
check $? "coverage pictures equal"
cmp "$work/survey/window-skyline.bmp" "$work/replay-skyline.bmp"
check $? "skyline pictures equal"
cmp "$work/survey/window-interpolated.bmp" "$work/replay-interpolated.bmp"
check $? "interpolated pictures equal"
echo "window end to end: screenshot $work/window.png"
finish
