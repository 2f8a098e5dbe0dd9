#!/usr/bin/env bash
# Renders a site report in headless Chromium and checks the screenshot, which
# stays in the build folder for a look: report-screenshot.png.
set -u
cli=$1
checker=$2
shot=$3
source "$(dirname "$0")/../support/testlib.sh"
browser=$(command -v chromium || true)
[ -n "$browser" ] || fail "chromium is not installed (make deps installs it)"
{
  "$cli" simulate --hours 12 --seed 7 --output "$work/day.nmea" &&
    "$cli" report --out "$work/site.html" "$work/day.nmea"
} || fail "no report"
rm -f "$shot"
# No network, no profile of the user's, nothing fetched in the background.
# A browser starved of CPU by a busy machine sometimes gives up: one more try.
for attempt in 1 2; do
  timeout 90 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --user-data-dir="$work/profile-$attempt" \
    --hide-scrollbars --window-size=1100,2600 --screenshot="$shot" "file://$work/site.html" >"$work/browser.txt" 2>&1
  [ -s "$shot" ] && break
done
[ -s "$shot" ] || fail "the browser wrote no screenshot: $(cat "$work/browser.txt")"
"$checker" "$shot"
check $? "the screenshot shows the report's horizon line, palette and white page"
finish
