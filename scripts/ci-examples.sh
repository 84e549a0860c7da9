#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the project into a temporary prefix and builds the examples
# against it twice (CMake package, then pkg-config), then runs them on the
# bundled sample; checks that the installed inspector runs from its prefix,
# moved or not.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake -S . -B "$work/lib" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZURU_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/lib" >/dev/null
cmake --install "$work/lib" >/dev/null
test -x "$prefix/bin/zurudovoru"
readelf -d "$prefix"/lib*/libzurudovoru.so* 2>/dev/null | grep -q 'SONAME.*libzurudovoru.so.0'
sample=tests/data/sample.iso
libdir=$(dirname "$(find "$prefix" -name 'libzurudovoru.so.0' | head -n 1)")
for mode in package pkg-config; do
  flag=OFF; [ "$mode" = pkg-config ] && flag=ON
  PKG_CONFIG_PATH="$libdir/pkgconfig" cmake -S examples -B "$work/ex-$mode" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" -DUSE_PKG_CONFIG=$flag >/dev/null
  cmake --build "$work/ex-$mode" >/dev/null
  out=$(LD_LIBRARY_PATH="$libdir" "$work/ex-$mode/list_titles" "$sample")
  echo "$mode: $out"
  grep -q "title 1: title set 1, 3 chapters" <<<"$out"
  LD_LIBRARY_PATH="$libdir" "$work/ex-$mode/disc_summary" "$sample" | grep -q 3747869b4ab56124b14044430e6af1b6
  LD_LIBRARY_PATH="$libdir" "$work/ex-$mode/first_title" "$sample" | grep -q "first title: 1 (chapter 1)"
done
# The installed inspector runs without help (its run path finds the library,
# its own place the sample), also once the whole prefix has moved.
"$prefix/bin/zurudovoru" | grep -q "disc: $prefix/share/zurudovoru/sample.iso"
mv "$prefix" "$prefix.moved"
"$prefix.moved/bin/zurudovoru" | grep -q "disc id: 3747869b4ab56124b14044430e6af1b6"
mv "$prefix.moved" "$prefix"
echo "examples ok"
