#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The API reference builds from the public headers without a Doxygen
# warning (a broken command, a reference to nothing, a comment the filter
# mangled). Skipped where Doxygen is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v doxygen >/dev/null; then
  echo "docs: skipped (doxygen is not installed)"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S . -B "$work" -G Ninja -DZURU_BUILD_TESTS=OFF -DZURU_BUILD_TOOLS=OFF \
  -DZURU_BUILD_MAN=OFF >/dev/null
cmake --build "$work" --target docs >/dev/null
if [ -s "$work/docs/warnings.log" ]; then
  cat "$work/docs/warnings.log" >&2
  exit 1
fi
test -s "$work/docs/html/index.html"
echo "docs ok: $(ls "$work"/docs/html/*.html | wc -l) pages"
