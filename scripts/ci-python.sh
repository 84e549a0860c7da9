#!/usr/bin/env bash
# The Python package (bindings/python): its unittest suite against the build
# tree's library (build/, as scripts/test-all.sh leaves it; configured here
# when missing), the builder discs written by tests/python/python_discs, then
# a strict type check, an install into a temporary prefix imported with no
# hint of where the library is, and one short run of the benchmark script.
# A few seconds.
#
#   ZURU_PYTHON_BUILD  build directory to test against (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v python3 >/dev/null; then
  echo "python3 not found: the Python package is not tested" >&2
  exit 1
fi
build=${ZURU_PYTHON_BUILD:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target zurudovoru python_discs >/dev/null

echo "== python3 -m unittest (bindings/python/tests)"
ZURUDOVORU_LIBRARY=$PWD/$build/src/libzurudovoru.so.0 \
ZURUDOVORU_DISC_BUILDER=$PWD/$build/tests/python_discs \
PYTHONDONTWRITEBYTECODE=1 \
  python3 -m unittest discover -s bindings/python/tests -t bindings/python/tests

echo "== mypy --strict (the package ships py.typed: its hints must hold)"
mypy --strict --cache-dir="$build/mypy-cache" bindings/python/zurudovoru bench/python_bench.py

echo "== the installed package finds its own library"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$(dirname "$(find "$prefix" -path '*/zurudovoru/__init__.py' | head -n 1)")
sample=$PWD/tests/data/sample.iso
(cd / && env -u ZURUDOVORU_LIBRARY PYTHONPATH="$(dirname "$site")" PYTHONDONTWRITEBYTECODE=1 \
  python3 - "$prefix" "$sample" <<'PY'
import os, sys
import zurudovoru
prefix, sample = sys.argv[1:]
assert os.path.realpath(zurudovoru.LIBRARY_PATH).startswith(os.path.realpath(prefix)), \
    zurudovoru.LIBRARY_PATH
with zurudovoru.open(sample) as disc:
    assert disc.disc_id == "3747869b4ab56124b14044430e6af1b6", disc.disc_id
print("installed package:", zurudovoru.__file__, "with", zurudovoru.LIBRARY_PATH)
PY
)

echo "== bench/python_bench.py (short run)"
ZURUDOVORU_LIBRARY=$PWD/$build/src/libzurudovoru.so.0 PYTHONDONTWRITEBYTECODE=1 \
  python3 bench/python_bench.py --rounds 3 --iterations 100
