#!/usr/bin/env bash
# Fails when shellcheck finds anything in a shell script that git tracks under
# the given folder: every file ending in .sh, every file whose first line
# starts it with sh or bash, and the bash completion (sourced, so without one).
# The scripts' directives say where a finding is wrong and why.
# Usage: shell_check.sh SHELLCHECK DIR
set -uo pipefail
shellcheck=$1 tree=$2
scripts=() sourced=()
while IFS= read -r file; do
  case $file in
  *.sh) scripts+=("$tree/$file") ;;
  data/bash-completion/*) sourced+=("$tree/$file") ;;
  *) head -n 1 "$tree/$file" 2>/dev/null | grep -qE '^#!.*[/ ](ba)?sh( |$)' && scripts+=("$tree/$file") ;;
  esac
done < <(git -C "$tree" ls-files --full-name)
[ ${#scripts[@]} -gt 0 ] || { echo "shell check: no scripts found under $tree" >&2; exit 1; }
# The test scripts source the harness by a path made of $0: shellcheck is told
# where it is, so that it checks the harness's variables and functions too.
"$shellcheck" --external-sources --source-path=SCRIPTDIR/../support "${scripts[@]}"
status=$?
"$shellcheck" --shell=bash "${sourced[@]}" || status=1
echo "shell check: $((${#scripts[@]} + ${#sourced[@]})) files"
exit $status
