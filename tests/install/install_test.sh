#!/usr/bin/env bash
# "cmake --install" into a scratch DESTDIR, then every installed file checked
# as the desktop, man and bash would use it.
# Arguments: the build folder, then the programs that must be installed.
set -u
build=$1
shift
programs=("$@")
source "$(dirname "$0")/../support/testlib.sh"
root=$work/root
prefix=/usr/local
share=$root$prefix/share
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.txt" 2>&1
check $? "cmake --install with DESTDIR: $(tail -n 3 "$work/install.txt")"

# Exactly these files: nothing missing, nothing stray (a library or header).
{
  for program in "${programs[@]}"; do echo "$prefix/bin/$program"; done
  echo "$prefix/share/applications/zenitrax.desktop"
  echo "$prefix/share/icons/hicolor/scalable/apps/zenitrax.svg"
  for program in "${programs[@]}"; do echo "$prefix/share/man/man1/$program.1.gz"; done
  echo "$prefix/share/bash-completion/completions/zenitrax-cli"
} | sort >"$work/expected.txt"
(cd "$root" && find . -type f -o -type l) | sed 's|^\.||' | sort >"$work/installed.txt"
diff "$work/expected.txt" "$work/installed.txt" >"$work/diff.txt"
check $? "installed files (- missing, + stray): $(cat "$work/diff.txt")"

for program in "${programs[@]}"; do
  bin=$root$prefix/bin/$program
  [ -x "$bin" ] && [ "$("$bin" --version)" = "$program $(sed -n 's/^project(zenitrax VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ]
  check $? "$program --version from the installed copy: $("$bin" --version 2>&1)"
done

# The menu entry: valid, starting a program that is installed, with an icon that is.
entry=$share/applications/zenitrax.desktop
desktop-file-validate "$entry" >"$work/validate.txt" 2>&1 && [ ! -s "$work/validate.txt" ]
check $? "desktop-file-validate: $(cat "$work/validate.txt")"
exec=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$root$prefix/bin/${exec%% *}" ] && [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ]
check $? "the entry's program ($exec) and icon ($icon) are installed"
grep -q '^Categories=.*Science;' "$entry" && grep -q '^GenericName=.' "$entry" && grep -q '^Comment=.' "$entry"
check $? "the entry has a generic name, a comment and a science category"
xmllint --noout "$share/icons/hicolor/scalable/apps/zenitrax.svg" 2>"$work/svg.txt" &&
  [ "$(xmllint --xpath 'local-name(/*)' "$share/icons/hicolor/scalable/apps/zenitrax.svg")" = svg ] &&
  grep -q 'viewBox="0 0 128 128"' "$share/icons/hicolor/scalable/apps/zenitrax.svg"
check $? "the icon is a square SVG document: $(cat "$work/svg.txt")"

# The manual pages: no groff warning at 80 columns, a NAME line for whatis,
# and every option of --help explained.
for program in "${programs[@]}"; do
  page=$share/man/man1/$program.1.gz
  MAN_DISABLE_SECCOMP=1 MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings=w,all -E UTF-8 -l "$page" >"$work/page.txt" 2>"$work/warn.txt" &&
    [ ! -s "$work/warn.txt" ] && [ -s "$work/page.txt" ]
  check $? "man -l $program.1 without warnings: $(head -n 5 "$work/warn.txt")"
  [ "$(LC_ALL=C.UTF-8 wc -L <"$work/page.txt")" -le 80 ]
  check $? "$program.1 fits 80 columns: $(LC_ALL=C.UTF-8 wc -L <"$work/page.txt")"
  lexgrog "$page" | grep -q " - "
  check $? "whatis finds the NAME of $program.1: $(lexgrog "$page")"
  "$root$prefix/bin/$program" --help >"$work/help.txt"
  [ "$(LC_ALL=C.UTF-8 wc -L <"$work/help.txt")" -le 80 ]
  check $? "$program --help fits 80 columns: $(awk 'length > 80' "$work/help.txt" | head -n 3)"
  missing=""
  while read -r option; do
    grep -qF -- "$option" "$work/page.txt" || missing="$missing $option"
  done < <(grep -o -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u)
  [ -z "$missing" ]
  check $? "$program.1 explains every option of --help; missing:$missing"
done

# The completion, found by bash-completion's own loader where it was installed.
cat >"$work/complete.sh" <<'SCRIPT'
source /usr/share/bash-completion/bash_completion
__load_completion zenitrax-cli || exit 3
complete -p zenitrax-cli >/dev/null || exit 4
compopt() { :; } # only readline may call it
# Prints the sorted candidates for a command line typed up to its end.
candidates() {
  local line=$1
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zenitrax_cli zenitrax-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
  echo
}
cd "$1" || exit 5
while IFS= read -r line; do candidates "$line"; done
SCRIPT
mkdir -p "$work/files/logs" && touch "$work/files/monday.nmea" "$work/files/site.skl"
cat >"$work/lines.txt" <<'LINES'
zenitrax-cli re
zenitrax-cli simulate --site h
zenitrax-cli replay mo
zenitrax-cli record --load-resume s
zenitrax-cli ports --com 
zenitrax-cli ports --com 2=mon
zenitrax-cli horizon --format s
LINES
XDG_DATA_DIRS=$share bash "$work/complete.sh" "$work/files" <"$work/lines.txt" >"$work/got.txt" 2>"$work/bash.txt"
printf '%s\n' "record replay report " "harbour " "monday.nmea " "site.skl " "1= 2= 3= 4= 5= 6= 7= 8= " "2=monday.nmea " "stellarium " |
  diff - "$work/got.txt" >"$work/diff.txt" && [ ! -s "$work/bash.txt" ]
check $? "completion loads and completes: $(cat "$work/diff.txt" "$work/bash.txt")"

# Each command's options, as --help lists them, are what the completion offers.
if [[ " ${programs[*]} " == *" zenitrax-cli "* ]]; then
  "$root$prefix/bin/zenitrax-cli" --help | awk '
    /^commands:/ { on = 1; next }
    on && /^  [a-z]/ { command = $1 }
    on && command != "" {
      line = $0
      while (match(line, /--[a-z][a-z-]*/)) { print command, substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH) }
    }' | sort -u >"$work/helpoptions.txt"
  cut -d' ' -f1 "$work/helpoptions.txt" | sort -u | sed 's/.*/zenitrax-cli & --/' >"$work/lines.txt"
  XDG_DATA_DIRS=$share bash "$work/complete.sh" "$work/files" <"$work/lines.txt" >"$work/got.txt" 2>&1
  paste -d' ' <(cut -d' ' -f2 "$work/lines.txt") "$work/got.txt" |
    awk '{ for (i = 2; i <= NF; ++i) print $1, $i }' | sort -u >"$work/completed.txt"
  diff "$work/helpoptions.txt" "$work/completed.txt" >"$work/diff.txt"
  check $? "the completion offers each command's options of --help (< help only, > completion only): $(cat "$work/diff.txt")"
fi

finish
