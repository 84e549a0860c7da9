#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian packages: builds libzurudovoru0, libzurudovoru-dev and zurudovoru
# from a copy of the tree (tests off: they run in their own CI step), checks
# them with lintian, installs them, builds and runs the examples against
# the installed packages (pkg-config and CMake), runs the installed
# inspector on the installed sample, then removes the packages and checks
# that nothing of theirs is left. Needs root (or sudo) to install.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZURU_JOBS:-$(nproc 2>/dev/null || echo 2)}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "packages: skipped (installing the packages needs root or sudo without a password)"
    exit 0
  fi
  SUDO="sudo"
fi
packages=(libzurudovoru0 libzurudovoru-dev zurudovoru python3-zurudovoru)
for p in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    echo "packages: $p is installed already; remove it first" >&2
    exit 1
  fi
done

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- Build, in a copy of the tree holding what git would commit.
src="$work/libzurudovoru"
mkdir -p "$src"
git ls-files -co --exclude-standard -z | while IFS= read -r -d '' f; do
  [ -e "$f" ] && printf '%s\0' "$f"
done | tar --null -cf - -T - | tar -xf - -C "$src"
(cd "$src" && DEB_BUILD_OPTIONS="nocheck noautodbgsym parallel=$jobs" \
  dpkg-buildpackage -b -us -uc -Pnocheck >"$work/build.log" 2>&1) || {
  tail -n 60 "$work/build.log" >&2
  exit 1
}
grep -A20 "dpkg-gensymbols: warning" "$work/build.log" >&2 || true
ls "$work"/*.deb

# ---- lintian: no errors, no warnings (each accepted one is overridden in
# debian/*.lintian-overrides with its reason).
lintian --fail-on error,warning "$work"/*.changes

# ---- Install, then use what was installed.
(cd "$work" && $SUDO env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends ./*.deb >/dev/null)
installed=1
sample=/usr/share/zurudovoru/sample.iso
cp -r /usr/share/doc/libzurudovoru-dev/examples "$work/examples"
for mode in package pkg-config; do
  flag=OFF; [ "$mode" = pkg-config ] && flag=ON
  cmake -S "$work/examples" -B "$work/ex-$mode" -G Ninja -DUSE_PKG_CONFIG=$flag >/dev/null
  cmake --build "$work/ex-$mode" >/dev/null
  "$work/ex-$mode/list_titles" "$sample" | grep -q "title 1: title set 1, 3 chapters"
  "$work/ex-$mode/disc_summary" "$sample" | grep -q 3747869b4ab56124b14044430e6af1b6
  "$work/ex-$mode/first_title" "$sample" | grep -q "first title: 1 (chapter 1)"
done
# The installed .pc names /usr, so pkg-config drops the system directories.
[ "$(pkg-config --variable=prefix zurudovoru)" = /usr ]
[ -z "$(pkg-config --cflags zurudovoru | tr -d ' ')" ]
[ "$(pkg-config --libs zurudovoru | tr -d ' ')" = -lzurudovoru ]
# A plain compiler line through pkg-config, as the README shows it.
cc -o "$work/list_titles_cc" "$work/examples/list_titles.c" $(pkg-config --cflags --libs zurudovoru)
"$work/list_titles_cc" "$sample" | grep -q "title 1:"
info=$(cd / && zurudovoru info)
grep -q "disc: $sample" <<<"$info"
grep -q "disc id: 3747869b4ab56124b14044430e6af1b6" <<<"$info"
man -w zurudovoru >/dev/null && man -w 3 libzurudovoru >/dev/null
# The Python package, under the system's own python3, finds the installed
# library by itself.
(cd / && /usr/bin/python3 -c 'import zurudovoru, sys; d = zurudovoru.open(sys.argv[1]); print(d.disc_id)' \
  "$sample") | grep -q 3747869b4ab56124b14044430e6af1b6

# ---- Remove: every file and folder the packages brought must be gone.
owned=$(dpkg -L "${packages[@]}" | sort -u)
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null
installed=0
left=()
while IFS= read -r path; do
  case $path in "" | /.) continue ;; esac
  if [ -e "$path" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
    left+=("$path")
  fi
done <<<"$owned"
if [ ${#left[@]} -gt 0 ]; then
  printf 'packages: left behind after purge: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "packages ok: built, lintian-clean, installed, used and removed"
