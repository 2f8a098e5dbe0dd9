#!/usr/bin/env bash
# The Site menu under a real X server, used as a person would: a four-system
# dual-band recording arrives on a pseudo-terminal at 38400 baud as COM 1, the
# site view is opened from the menu, and the horizon (CSV and HRZ) and the site
# report are saved through the dialogs. Every file must equal what
# zenitrax-cli makes of the same bytes. Screenshots of both windows stay in the
# work folder.
#
#   window_site_e2e.sh ZENITRAX ZENITRAX_CLI PTYFEEDER WORKDIR
set -uo pipefail
app=$1 cli=$2 feeder=$3 work=$4 # the work folder is kept, screenshots and all
source "$(dirname "$0")/../support/testlib.sh"
{ command -v Xvfb && command -v xdotool; } >/dev/null || skip "needs Xvfb and xdotool"
mkdir -p "$work/survey"
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# On a display the toolkit starts the system's message bus library, which
# keeps a buffer to the end; the leak checker of the sanitizer build is told.
echo "leak:libdbus-1.so" >"$work/leaks.supp"
export LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A quarter of an hour at a site with trees, every system on two bands: long
# enough for a horizon with partial obstruction. The "$" after it hands the
# last sentence on, as the next sentence of a live stream would.
"$cli" simulate --hours 0.25 --seed 5 --site garden --receiver dual --output "$work/recording.nmea" ||
  fail "no recording"
cp "$work/recording.nmea" "$work/feed.nmea"
printf '$' >>"$work/feed.nmea"

startxvfb 1800x1000x24
unset QT_QPA_PLATFORM
# What the window keeps between starts (choices, the report's texts) stays in here.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

"$feeder" "$work/feed.nmea" "$work/start" "$work/done" >"$work/pty" &
pids+=("$!")
waitfile "$work/pty" 10
"$app" --com "1=$(head -n1 "$work/pty")" --baud 38400 --no-autosave --survey-dir "$work/survey" \
  >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zenitrax$' | head -n1)
[ -n "$window" ] || fail "the window did not appear"
xdotool windowmove "$window" 0 0

touch "$work/start"
# Done once the window has taken every byte and the line has been quiet for
# half a second: the poll ticks of that time have handed it all on.
waitfor 120 test -e "$work/done" || fail "the recording was not taken from the line"

sitemenu() { # ITEM-NUMBER in the Site menu (File, Action, Site, About)
  xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 15 10 click 1
  waitpopup 10 || fail "the File menu did not open"
  # Moved to by key, a menu opens with its first item chosen: Action, then Site.
  xdotool key Right
  waitpopup 10 "$popup" || fail "the Action menu did not open"
  xdotool key Right
  waitpopup 10 "$popup" || fail "the Site menu did not open"
  for _ in $(seq 2 "$1"); do xdotool key Down; done
  xdotool key Return
}
dialog() { # TITLE: the visible window of that title, focused; sets $dialog
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)
  if [ -z "$dialog" ]; then
    import -window root "$work/failure.png" 2>/dev/null
    fail "no \"$1\" dialog (the screen then: $work/failure.png)"
  fi
  # The focus comes before the keys in the window's queue of events.
  xdotool mousemove --window "$dialog" 20 20 windowfocus --sync "$dialog"
}
answer() { # FILE: typed into the file dialog
  dialog "Save As"
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  waitfile "$1" 10
}

sitemenu 1
site=$(timeout 10 xdotool search --sync --onlyvisible --name '^Site$' | head -n1)
[ -n "$site" ] || fail "\"Site > site view\" opened no window"
# Beside the main window: without a window manager nothing raises a window
# that is clicked, and the menu bar must stay in reach.
xdotool windowmove "$site" 780 0
# Drawn once its picture holds more than the background and a frame.
# shellcheck disable=SC2317 # run by waitfor, which shellcheck does not follow
sitedrawn() {
  import -window "$site" "$work/site.png" 2>/dev/null &&
    [ "$(identify -format %k "$work/site.png" 2>/dev/null)" -gt 16 ]
}
waitfor 20 sitedrawn
check $? "a screenshot of the site view, drawn"

sitemenu 2
answer "$work/survey/window-horizon.csv"
sitemenu 2
answer "$work/survey/window-horizon.hrz"

sitemenu 3
dialog "Site report"
# The site name's field has the focus; the notes end the fields.
xdotool key ctrl+a
xdotool type --delay 10 "Garden mast"
xdotool key Tab ctrl+a
xdotool type --delay 10 "A. Surveyor"
xdotool key Tab ctrl+a
xdotool type --delay 10 "dual-band patch"
xdotool key Tab ctrl+a
xdotool type --delay 10 "trees to the north"
# Return in the notes is a new line: Tab reaches "OK".
xdotool key Tab Return
answer "$work/survey/window-report.html"

import -window "$window" "$work/window.png" 2>/dev/null
check $? "a screenshot of the main window"
# "close", the last item of the File menu.
xdotool mousemove --window "$window" 15 10 click 1
waitpopup 10 || fail "the File menu did not open"
xdotool key Up Return
waitfor 5 ended
check $? "\"close\" ends the program, the site view with it"

{
  "$cli" replay --horizon "$work/replay-horizon.csv" "$work/feed.nmea" >/dev/null &&
    "$cli" replay --horizon "$work/replay-horizon.hrz" "$work/feed.nmea" >/dev/null
} || fail "zenitrax-cli replay --horizon"
cmp "$work/survey/window-horizon.csv" "$work/replay-horizon.csv"
check $? "CSV horizons equal"
# Each program names itself in the files it writes: the window "zenitrax".
sed 's/ by zenitrax-cli from / by zenitrax from /' "$work/replay-horizon.hrz" >"$work/replay-horizon-named.hrz"
cmp "$work/survey/window-horizon.hrz" "$work/replay-horizon-named.hrz"
check $? "HRZ horizons equal"

"$cli" report --out "$work/cli-report.html" --site-name "Garden mast" --operator "A. Surveyor" \
  --antenna "dual-band patch" --notes "trees to the north" "$work/feed.nmea" ||
  fail "zenitrax-cli report"
# The command line's report names the file it read; a live survey has none.
# That row is a legitimate difference, and it must be there to drop; the
# other is the program each report names as its maker.
read_from='<tr><th scope="row">Survey read from</th><td>feed.nmea</td></tr>'
grep -qxF "$read_from" "$work/cli-report.html"
check $? "the command line's report names its input"
grep -vxF "$read_from" "$work/cli-report.html" |
  sed -e 's|<td>zenitrax-cli |<td>zenitrax |' -e 's|Made by zenitrax-cli |Made by zenitrax |' >"$work/cli-report-unnamed.html"
cmp "$work/survey/window-report.html" "$work/cli-report-unnamed.html"
check $? "the site reports equal but for the input's row"
grep -q "Garden mast" "$work/survey/window-report.html"
check $? "the report carries the texts typed into the dialog"
echo "site end to end: screenshots $work/window.png and $work/site.png"
finish
