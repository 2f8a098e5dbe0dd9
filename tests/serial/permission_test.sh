#!/usr/bin/env bash
# A receiver's device that exists but belongs to a group the user is not in:
# record and ports run as an unprivileged user say so and name the fix,
# instead of calling the device missing. Needs root to hand the device over.
# Arguments: zenitrax-cli, and zenitrax when the window is built.
set -u
cli=$1
app=${2:-}
source "$(dirname "$0")/../support/testlib.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
  skip "needs root, setpriv and the user nobody"
fi
# The user nobody must reach the program and a folder to write in.
chmod 755 "$work"
install -m 755 "$cli" "$work/zenitrax-cli"
[ -n "$app" ] && install -m 755 "$app" "$work/zenitrax"
mkdir -m 777 "$work/out"
# asnobody PROGRAM ARGUMENTS...
asnobody() {
  local program=$1
  shift
  (cd "$work/out" && setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/$program" "$@")
}

# A simulated receiver that nobody reads until the device is handed over.
simulatepty "$cli" 2>/dev/null
[ -n "$pty" ] && chown root:dialout "$pty" && chmod 0660 "$pty"
check $? "a root-owned 0660 pseudo-terminal of group dialout"

asnobody zenitrax-cli record --port "$pty" --duration 1 --save-resume site.skl --log log.txt >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ]
check $? "record refused for lack of permission exits 1 (was $status)"
# shellcheck disable=SC2016 # the message shows $USER for the reader to type as it is
grep -qF "cannot open $pty: no permission: the device belongs to group dialout" "$work/err.txt" &&
  grep -qF 'sudo usermod -aG dialout $USER' "$work/err.txt" && grep -qF 'log out and in again' "$work/err.txt" &&
  ! grep -q 'missing or in use' "$work/err.txt" && [ "$(wc -l <"$work/err.txt")" -eq 1 ]
check $? "record names the group and the fix: $(cat "$work/err.txt")"
[ -z "$(ls -A "$work/out")" ]
check $? "a refused record writes nothing"

asnobody zenitrax-cli ports --com 2="$pty" >"$work/out.txt" 2>"$work/err.txt"
status=$?
[ "$status" -eq 0 ] && grep -qxF "COM 2	$pty	no permission" "$work/out.txt"
check $? "ports lists the device as no permission (status $status): $(grep 'COM 2' "$work/out.txt")"
grep -qF "COM 2: no permission: the device belongs to group dialout; add yourself with \"sudo usermod -aG dialout \$USER\"" \
  "$work/err.txt"
check $? "ports tells the fix once: $(cat "$work/err.txt")"

# The window says the same once, and goes on without a box to answer.
if [ -n "$app" ]; then
  asnobody zenitrax -platform offscreen --com 1="$pty" --quit-after 0.5 >/dev/null 2>"$work/err.txt"
  status=$?
  [ "$status" -eq 0 ] && [ "$(grep -c 'no permission' "$work/err.txt")" -eq 1 ] &&
    grep -qF "zenitrax: COM 1 ($pty): no permission: the device belongs to group dialout; add yourself with \"sudo usermod -aG dialout \$USER\"" \
      "$work/err.txt"
  check $? "the window tells it once and closes as asked (status $status): $(cat "$work/err.txt")"
fi

# Root's own group is no group to join: the administrator has to give access.
chgrp root "$pty"
asnobody zenitrax-cli record --port "$pty" --duration 1 >/dev/null 2>"$work/err.txt"
status=$?
[ "$status" -eq 1 ] && grep -qF "owner root, group root, mode 0660; ask the administrator" "$work/err.txt" &&
  ! grep -q usermod "$work/err.txt"
check $? "a device of group root: ask the administrator (status $status): $(cat "$work/err.txt")"

# The same device for a user who may open it.
"$cli" ports --com 2="$pty" >"$work/out.txt" 2>"$work/err.txt"
grep -qxF "COM 2	$pty	available" "$work/out.txt" && [ ! -s "$work/err.txt" ]
check $? "root may open it"

finish
