#!/usr/bin/env bash
# Fails when clang-tidy finds anything in a source file under src/: the checks
# and their reasons are in .clang-tidy at the top of the tree, every finding
# is an error. The compile commands are the given build's, so the files are
# read with the flags they are built with. Two files at a time.
# Usage: tidy_check.sh CLANG_TIDY BUILD_DIR SOURCE_DIR [JOBS]
set -uo pipefail
tidy=$1 build=$2 tree=$3 jobs=${4:-2}
[ -s "$build/compile_commands.json" ] || { echo "tidy check: no $build/compile_commands.json" >&2; exit 1; }
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep "^$tree/src/" | sort -u)
[ ${#files[@]} -gt 0 ] || { echo "tidy check: no source under $tree/src in $build" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Each file's findings in a file of their own, printed together at the end.
# shellcheck disable=SC2016 # the inner shell expands them, once per file
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -n 1 sh -c 'report="$2/$(printf %s "$3" | tr / _).txt"
    "$0" -p "$1" --quiet "$3" >"$report" 2>&1 || echo "$3" >>"$2/failed"' "$tidy" "$build" "$out"
status=0
if [ -s "$out/failed" ]; then
  while read -r file; do
    grep -v -e '^[0-9]* warnings\{0,1\} generated\.$' -e '^Suppressed ' -e '^Use -header-filter' \
      "$out/$(printf %s "$file" | tr / _).txt"
  done <"$out/failed"
  echo "tidy check: findings in $(wc -l <"$out/failed") of ${#files[@]} files:"
  sort "$out/failed"
  status=1
else
  echo "tidy check: ${#files[@]} files, no findings"
fi
exit $status
