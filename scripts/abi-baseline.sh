#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The binary interface of libzurudovoru.so against the checked-in baseline
# (abi/libzurudovoru.abi), with abigail-tools (docs/abi.md).
#
#   scripts/abi-baseline.sh            check: fails when an exported call or
#                                      a type it reaches changed or went away;
#                                      calls only added are noted
#   scripts/abi-baseline.sh --update   rewrite the baseline from the library
#                                      (after adding exported calls); refused
#                                      when something changed or went away,
#                                      unless the SONAME was raised
#   scripts/abi-baseline.sh --update --force
#                                      rewrite it anyway, for a change shown
#                                      to be compatible (say why in the commit)
#
# The library checked is build/src/libzurudovoru.so when that build carries
# debug information (the normal build of scripts/test-all.sh does), else one
# built for the purpose in build-abi/. ZURU_ABI_LIB names another.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
baseline=abi/libzurudovoru.abi
update=0 force=0
for arg in "$@"; do
  case "$arg" in
    --update) update=1 ;;
    --force) force=1 ;;
    *) echo "usage: $0 [--update [--force]]" >&2; exit 2 ;;
  esac
done

has_debug_info() { [ -e "$1" ] && readelf -S "$1" 2>/dev/null | grep -q '\.debug_info'; }
lib=${ZURU_ABI_LIB:-build/src/libzurudovoru.so}
if ! has_debug_info "$lib"; then
  cmake -S . -B build-abi -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZURU_BUILD_TESTS=OFF \
    -DZURU_BUILD_TOOLS=OFF >/dev/null
  cmake --build build-abi -j "${ZURU_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target zurudovoru \
    >/dev/null
  lib=build-abi/src/libzurudovoru.so
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only what the public headers declare; no paths of this machine, so that
# the file reads the same wherever it is made.
abidw --headers-dir include/zurudovoru --drop-private-types --no-corpus-path --no-show-locs \
  --out-file "$work/raw.abi" "$lib"
sed -e "s|$root/||g" -e "s|'$root'|'.'|g" "$work/raw.abi" >"$work/current.abi"

soname_of() { sed -n "1s/.*soname='\([^']*\)'.*/\1/p" "$1"; }
new_soname=$(soname_of "$work/current.abi")
old_soname=$( [ -e "$baseline" ] && soname_of "$baseline" || true)

# Changes and removals only (status 0: nothing but additions, if any).
changed=0
if [ -e "$baseline" ]; then
  abidiff --no-added-syms "$baseline" "$work/current.abi" >"$work/changes.txt" || changed=$?
  abidiff "$baseline" "$work/current.abi" >"$work/all.txt" || true
fi

if [ "$update" = 1 ]; then
  if [ "$changed" != 0 ] && [ "$new_soname" = "$old_soname" ] && [ "$force" = 0 ]; then
    cat "$work/changes.txt"
    echo "abi: the interface changed incompatibly but the SONAME is still $new_soname." >&2
    echo "abi: raise ZURU_ABI_VERSION in src/CMakeLists.txt, or pass --force for a change" >&2
    echo "abi: shown to be compatible (docs/abi.md)." >&2
    exit 1
  fi
  mkdir -p abi
  cp "$work/current.abi" "$baseline"
  echo "abi: $baseline written for $new_soname"
  exit 0
fi

if [ ! -e "$baseline" ]; then
  echo "abi: no baseline; create it with $0 --update" >&2
  exit 1
fi
if [ "$new_soname" != "$old_soname" ]; then
  echo "abi: the SONAME is $new_soname, the baseline's $old_soname: refresh it with $0 --update" >&2
  exit 1
fi
if [ "$changed" != 0 ]; then
  cat "$work/changes.txt"
  echo "abi: exported calls or their types changed or went away (abidiff status $changed)." >&2
  echo "abi: see docs/abi.md: such a change raises ZURU_ABI_VERSION (the SONAME)." >&2
  exit 1
fi
added=$(grep -c "^  \[A\]" "$work/all.txt" || true)
if [ "$added" != 0 ]; then
  echo "abi: compatible; $added exported calls are not in the baseline yet (refresh it with"
  echo "abi: $0 --update):"
  grep "^  \[A\]" "$work/all.txt"
else
  echo "abi: $lib matches $baseline ($new_soname)"
fi
