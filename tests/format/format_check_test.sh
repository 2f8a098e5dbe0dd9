#!/usr/bin/env bash
# The format check itself: it passes on a formatted file and fails on one
# that is deliberately misformatted, so a broken check cannot pass the tree.
set -uo pipefail
formatter=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/testlib.sh"
cp "$here/../../.clang-format" "$work/"
printf 'int twice(int value) { return 2 * value; }\n' > "$work/good.cpp"
printf 'int   twice( int value ){return 2*value;}\n' > "$work/bad.cpp"
"$here/format_check.sh" "$formatter" "$work/good.cpp" >/dev/null
check $? "a formatted file is accepted"
! "$here/format_check.sh" "$formatter" "$work/good.cpp" "$work/bad.cpp" >/dev/null
check $? "a misformatted file is refused"
finish
