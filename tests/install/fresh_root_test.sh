#!/usr/bin/env bash
# The package on a fresh Debian: a minimal root made by debootstrap, the
# package installed there with apt as a user would, and the window started
# from it on a real X server. Everything the window needs to look right (its
# font, its platform plugin) must come in through the package's dependencies,
# so its screenshot must equal, pixel for pixel, the tested build's.
#
#   fresh_root_test.sh BUILD_DIR ZENITRAX [CACHE_DIR]
#
# The debootstrapped base is kept in CACHE_DIR (default the user's cache
# folder) between runs and builds; every run installs into a fresh copy of it. Needs root (chroot,
# mounts) and Debian's package servers; skipped (77) without them.
set -uo pipefail
build=$1 app=$2
cache=${3:-${XDG_CACHE_HOME:-$HOME/.cache}/zenitrax-tests/fresh-root}
source "$(dirname "$0")/../support/testlib.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root for chroot"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
root=$work/root
mounts=()
# The mounts go before the work folder does: the X sockets are the host's.
# shellcheck disable=SC2317 # run by atexit, which shellcheck does not follow
unmountall() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null; done
}
atexit unmountall

# The same Debian release and server this machine installs from.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$( (sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null
  sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null) | grep -v security | head -n 1)
[ -n "$mirror" ] || skip "no Debian package server in this machine's apt sources"

mkdir -p "$cache"
if [ ! -s "$cache/base.tar" ]; then
  if ! debootstrap --variant=minbase "$suite" "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1; then
    skip "debootstrap could not reach the package server: $(tail -n 3 "$work/debootstrap.log")"
  fi
  # Renamed into place whole, so that a run beside this one never reads half of it.
  part=$(mktemp "$cache/base.tar.XXXXXX") && tar -C "$work/base" -cf "$part" . && mv "$part" "$cache/base.tar"
  rm -rf "$work/base"
fi
mkdir -p "$root"
tar -C "$root" -xf "$cache/base.tar"
check $? "unpack the minimal root"

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1
check $? "cpack: $(tail -n 5 "$work/cpack.txt")"
debs=("$work"/out/zenitrax_*_*.deb)
cp "${debs[0]}" "$root/tmp/" || finish

mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
chroot "$root" sh -c 'apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/zenitrax_*.deb' \
  >"$work/apt.txt" 2>&1
check $? "apt installs the package into the fresh root: $(tail -n 5 "$work/apt.txt")"
# shellcheck disable=SC2016 # a dpkg-query format, not a shell expansion
chroot "$root" dpkg-query -W -f='${Status}\n' zenitrax fonts-liberation2 qt6-qpa-plugins 2>&1 |
  grep -c 'install ok installed' | grep -qx 3
check $? "the package brought its font and platform plugin"

# One X server for both windows, so that only the installed files differ.
startxvfb 1024x900x24
display=$DISPLAY
chroot "$root" /usr/bin/env -i HOME=/tmp PATH=/usr/bin:/bin DISPLAY="$display" \
  zenitrax -platform xcb --quit-after 0 --screenshot /tmp/installed.png >"$work/installed.txt" 2>&1
check $? "the installed window starts: $(tail -n 3 "$work/installed.txt")"
env -i HOME=/tmp PATH=/usr/bin:/bin DISPLAY="$display" \
  "$app" -platform xcb --quit-after 0 --screenshot "$work/built.png" >"$work/built.txt" 2>&1
check $? "the built window starts: $(tail -n 3 "$work/built.txt")"
differing=$(compare -metric AE "$root/tmp/installed.png" "$work/built.png" "$work/difference.png" 2>&1)
[ "$differing" = 0 ]
check $? "the installed window looks as the tested build's ($differing pixels differ)"
if [ "$differing" != 0 ]; then
  cp "$root/tmp/installed.png" "$build/fresh-root-installed.png" 2>/dev/null
  cp "$work/built.png" "$build/fresh-root-built.png" 2>/dev/null
fi
finish
