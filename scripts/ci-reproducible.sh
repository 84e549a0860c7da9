#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Reproducible builds: the same tree copied into two folders of different
# depth and length, built the same way (library and inspector only) and
# installed, must give byte-identical files; and no binary may name the
# folder it was built in.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZURU_JOBS:-$(nproc 2>/dev/null || echo 2)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tree in "$work/a" "$work/second/tree-b"; do
  mkdir -p "$tree"
  git ls-files -co --exclude-standard -z | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -cf - -T - | tar -xf - -C "$tree"
  cmake -S "$tree" -B "$tree/build-$RANDOM" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZURU_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$tree"/build-* -j "$jobs" >/dev/null
  DESTDIR="$tree/root" cmake --install "$tree"/build-* >/dev/null
  if grep -rlaF "$tree" "$tree/root"; then
    echo "reproducible: the files above name the build folder $tree" >&2
    exit 1
  fi
done
if ! diff -r "$work/a/root" "$work/second/tree-b/root"; then
  echo "reproducible: two builds of one tree differ" >&2
  exit 1
fi
echo "reproducible: $(find "$work/a/root" -type f | wc -l) installed files identical"
