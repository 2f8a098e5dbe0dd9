#!/usr/bin/env bash
# The window refuses a bad command line before it shows anything: status 2,
# what is wrong and the usage on standard error, nothing on standard output,
# and nothing of the user's touched (the choices kept, the autosave).
#
#   window_usage.sh ZENITRAX
set -uo pipefail
app=$1
source "$(dirname "$0")/../support/testlib.sh"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

while IFS='|' read -r arguments expected; do
  [ -z "$arguments" ] && continue
  eval "set -- $arguments"
  timeout 30 "$app" -platform offscreen "$@" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  [ "$status" -eq 2 ] && grep -qxF -- "zenitrax: $expected" "$work/err.txt" &&
    grep -qF -- "--com N=PATH" "$work/err.txt" && grep -qF -- "--baud N|auto" "$work/err.txt" &&
    [ ! -s "$work/out.txt" ] && [ ! -e "$XDG_CONFIG_HOME" ] && [ ! -e "$XDG_DATA_HOME" ]
  check $? "zenitrax $arguments (status $status): $(cat "$work/err.txt")"
done <<'ROWS'
--bogus|unknown option "--bogus"
--demo --bogus|unknown option "--bogus"
--baud 12345|--baud takes a standard rate from 1200 to 921600, or auto, not "12345"
--baud fast|--baud takes a standard rate from 1200 to 921600, or auto, not "fast"
--baud|--baud needs a standard rate from 1200 to 921600, or auto
--com 9=/dev/null|--com takes N=PATH with N from 1 to 8, not "9=/dev/null"
--com 1|--com takes N=PATH with N from 1 to 8, not "1"
--com x=/dev/null|--com takes N=PATH with N from 1 to 8, not "x=/dev/null"
--com|--com needs N=PATH with N from 1 to 8
ROWS
finish
