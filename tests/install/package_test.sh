#!/usr/bin/env bash
# The Debian package built from the finished build tree, as "make package"
# builds it: its files, its control fields, dependencies that cover every
# library the programs are linked with, and programs that run from it.
# Arguments: the build folder, then the programs that must be in the package.
set -u
build=$1
shift
programs=("$@")
source "$(dirname "$0")/../support/testlib.sh"
# A folder of its own, so that a "make package" at the same time is left alone.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1
check $? "cpack: $(tail -n 5 "$work/cpack.txt")"
debs=("$work"/out/zenitrax_*_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ]
check $? "one package zenitrax_VERSION_ARCH.deb: ${debs[*]##*/}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/files.txt"
{
  for program in "${programs[@]}"; do echo "usr/bin/$program"; done
  echo usr/share/applications/zenitrax.desktop
  echo usr/share/icons/hicolor/scalable/apps/zenitrax.svg
  for program in "${programs[@]}"; do echo "usr/share/man/man1/$program.1.gz"; done
  echo usr/share/bash-completion/completions/zenitrax-cli
} | sort | diff - "$work/files.txt" >"$work/diff.txt"
check $? "dpkg-deb -c lists the installed files under /usr (< missing, > stray): $(cat "$work/diff.txt")"

dpkg-deb -I "$deb" >"$work/info.txt"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zenitrax ] && [ -n "$(field Version)" ] && [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] &&
  [ "$(field Section)" = science ] && [ -n "$(field Maintainer)" ]
check $? "dpkg-deb -I: name, version, architecture, section, maintainer: $(cat "$work/info.txt")"
# A one-line summary, then a long description of several lines.
[ -n "$(field Description | head -n 1)" ] && [ "$(field Description | wc -l)" -ge 5 ] &&
  grep -q '^ Description: survey the sky visibility of a GNSS antenna site$' "$work/info.txt"
check $? "a short and a long description"

# Every library a program is linked with is covered by a dependency.
depends=$(field Depends)
dpkg-deb -x "$deb" "$work/tree"
missing=""
for program in "${programs[@]}"; do
  for library in $(readelf -d "$work/tree/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$build"/src/*/"$program" 2>/dev/null | awk -v l="$library" '$1 == l { print $3 }' | head -n 1)
    owner=""
    for candidate in "$path" "/usr$path" "${path#/usr}"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [[ -n $owner && ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] || missing="$missing $library($owner)"
  done
done
[ -z "$missing" ]
check $? "Depends ($depends) covers the linked libraries; missing:$missing"
[[ $depends == *libc6* && $depends == *libstdc++6* ]]
check $? "the C and C++ runtimes are among the dependencies: $depends"

# The programs run from the unpacked package, and apt accepts it here.
for program in "${programs[@]}"; do
  "$work/tree/usr/bin/$program" --version >"$work/version.txt" 2>&1 && grep -q "^$program [0-9]" "$work/version.txt"
  check $? "$program --version from the package: $(cat "$work/version.txt")"
done
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.txt" 2>&1 && grep -q '^Inst zenitrax ' "$work/apt.txt"
check $? "apt would install it: $(tail -n 5 "$work/apt.txt")"

finish
