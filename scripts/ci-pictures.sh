#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves that the inspector's pictures draw: every kept map (SVG) is valid
# XML and renders to PNG, every kept navigation graph (DOT) renders through
# Graphviz's dot to valid SVG, and the same holds for the pictures of the
# bundled sample made by the inspector of the normal build (ZURU_CLI to
# name another). A few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${ZURU_CLI:-build/tools/zurudovoru}
if [ ! -x "$cli" ]; then
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target zurudovoru-cli >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" map tests/data/sample.iso -o "$work/sample-map.svg"
"$cli" graph tests/data/sample.iso -o "$work/sample-graph.dot"
"$cli" graph tests/data/sample.iso --format svg -o "$work/sample-graph.svg"
cp tests/tools/pictures/*.svg tests/tools/pictures/*.dot "$work/"
n=0
for dotfile in "$work"/*.dot; do
  dot -Tsvg "$dotfile" -o "${dotfile%.dot}.dot.svg"
done
for svg in "$work"/*.svg; do
  xmllint --noout "$svg"
  rsvg-convert "$svg" -o "${svg%.svg}.png"
  [ -s "${svg%.svg}.png" ]
  n=$((n + 1))
done
echo "pictures ok: $n SVG files valid and rendered"
