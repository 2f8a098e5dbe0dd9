#!/usr/bin/env bash
# The script-test harness itself: a failed check must fail the run, fail must
# stop it, and the work folder and listed processes must not outlive it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/testlib.sh"

# Runs a script that sources the harness; its output in $work/out.txt, its
# work folder's name in $work/inner.txt. It finds this run's folder as $outer.
harnessed() {
  # shellcheck disable=SC2016 # $work and $outer are the inner script's
  printf 'set -u\nouter=%q\nsource %q\necho "$work" >"$outer/inner.txt"\n%s\n' "$work" "$here/testlib.sh" "$1" \
    >"$work/inner.sh"
  bash "$work/inner.sh" >"$work/out.txt" 2>&1
}

harnessed 'true; check $? "passes"; finish' &&
  [ "$(cat "$work/out.txt")" = "1 passed, 0 failed" ]
check $? "a passing check: status 0 and the count: $(cat "$work/out.txt")"

harnessed 'false; check $? "first"; true; check $? "second"; finish'
[ $? -eq 1 ] && [ "$(cat "$work/out.txt")" = $'FAILED: first\n1 passed, 1 failed' ]
check $? "a failed check fails the run and the others still count: $(cat "$work/out.txt")"

harnessed 'fail "no input"; echo "not reached"'
[ $? -eq 1 ] && [ "$(cat "$work/out.txt")" = $'FAILED: no input\n0 passed, 1 failed' ]
check $? "fail stops the run: $(cat "$work/out.txt")"

harnessed 'skip "needs root"'
[ $? -eq 77 ]
check $? "skip ends with status 77"

# waitfor: sees a fact that comes true, and gives up at its deadline, not
# before (how soon after depends on the machine's load: no limit here).
start=${EPOCHREALTIME/./}
# shellcheck disable=SC2016 # the inner script expands it
harnessed '(sleep 0.3; touch "$work/late") & waitfor 5 test -e "$work/late"; check $? "came"; waitfor 1 false; check $? "never"; finish'
took=$(((${EPOCHREALTIME/./} - start) / 1000))
[ "$(cat "$work/out.txt")" = $'FAILED: never\n1 passed, 1 failed' ] && [ "$took" -ge 1000 ]
check $? "waitfor polls until the fact holds or the deadline passes (${took} ms): $(cat "$work/out.txt")"

# The work folder goes, and so do listed processes, one that ignores SIGTERM too.
# shellcheck disable=SC2016 # the inner script expands it
harnessed 'bash -c "trap \"\" TERM; sleep 60" & pids+=($!); echo $! >"$outer/pid"; finish'
inner=$(cat "$work/inner.txt")
pid=$(cat "$work/pid")
[ ! -e "$inner" ] && [ -n "$pid" ] && testlib_ended "$pid"
check $? "the work folder $inner and the process $pid are gone"

finish
