#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python package (bindings/python): its unittest suite against the build
# tree's library (build/, as scripts/test-all.sh leaves it; configured here
# when missing) with the builder discs written by tests/python/python_discs,
# the same against the sanitizer build's library when there is one, then
# a strict type check, an install into a temporary prefix imported with no
# hint of where the library is, CMake installs into a venv and ~/.local and
# pip installs of bindings/python (each in a fresh venv in a temporary
# folder, offline), the Dask scan example against the inspector's scan, and
# one short run of the benchmark script.
# About 45 seconds on this machine.
#
#   ZURU_PYTHON_BUILD       build directory to test against (default build)
#   ZURU_PYTHON_ASAN_BUILD  sanitizer build directory (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v python3 >/dev/null; then
  echo "python3 not found: the Python package is not tested" >&2
  exit 1
fi
build=${ZURU_PYTHON_BUILD:-build}
# The pip routes below build the library from source, each in its own
# folder: with every core and Ninja, as a user with a fresh clone would.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
command -v ninja >/dev/null && export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" >/dev/null  # a no-op after scripts/test-all.sh

inspector=$PWD/$build/tools/zurudovoru
[ -x "$inspector" ] || inspector=""  # built without ZURU_BUILD_TOOLS: not compared

echo "== python3 -m unittest (bindings/python/tests)"
ZURUDOVORU_INSPECTOR=$inspector \
ZURUDOVORU_LIBRARY=$PWD/$build/src/libzurudovoru.so.0 \
ZURUDOVORU_DISC_BUILDER=$PWD/$build/tests/python_discs \
PYTHONDONTWRITEBYTECODE=1 \
  python3 -m unittest discover -s bindings/python/tests -t bindings/python/tests

# The same suite against the sanitizer build's library, when test-all.sh
# left one: the sanitizer runtime is preloaded into the interpreter (whose
# own allocations at exit are not ours: no leak report), and freed memory is
# not held in quarantine, so that the memory checks stay meaningful.
asan_build=${ZURU_PYTHON_ASAN_BUILD:-build-asan}
asan_rt=$(clang -print-file-name=libclang_rt.asan-x86_64.so 2>/dev/null || true)
if [ -f "$asan_build/src/libzurudovoru.so.0" ] && [ -f "$asan_rt" ]; then
  echo "== python3 -m unittest against $asan_build (ASan + UBSan)"
  cmake --build "$asan_build" --target zurudovoru python_discs >/dev/null
  LD_PRELOAD=$asan_rt \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:quarantine_size_mb=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ZURUDOVORU_LIBRARY=$PWD/$asan_build/src/libzurudovoru.so.0 \
  ZURUDOVORU_DISC_BUILDER=$PWD/$asan_build/tests/python_discs \
  PYTHONDONTWRITEBYTECODE=1 \
    python3 -m unittest discover -s bindings/python/tests -t bindings/python/tests
fi

echo "== mypy --strict (the package ships py.typed: its hints must hold)"
mypy --strict --cache-dir="$build/mypy-cache" bindings/python/zurudovoru bench/python_bench.py

echo "== the installed package finds its own library"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
sample=$PWD/tests/data/sample.iso
cmake --install "$build" --prefix "$prefix" >/dev/null
site=$(dirname "$(find "$prefix" -path '*/zurudovoru/__init__.py' | head -n 1)")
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

echo "== CMake installs into a venv and into ~/.local import with no PYTHONPATH"
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake_python=$(sed -n 's/^_\{0,1\}Python3_EXECUTABLE:[A-Z]*=//p' "$build/CMakeCache.txt" | head -n 1)
check_import='
import os, sys, zurudovoru
where = os.path.realpath(sys.argv[1])
for path in (zurudovoru.__file__, zurudovoru.LIBRARY_PATH):
    assert os.path.realpath(path).startswith(where + "/"), (path, where)
with zurudovoru.open(sys.argv[2]) as disc:
    assert disc.disc_id == "3747869b4ab56124b14044430e6af1b6", disc.disc_id
'
export PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_ROOT_USER_ACTION=ignore PIP_NO_INDEX=1
if ! /usr/bin/python3 -m venv "$work/cmake-venv" 2>/dev/null; then
  echo "python3 -m venv is not available (Debian: python3-venv): the venv installs are not tested"
else
  cmake --install "$build" --prefix "$work/cmake-venv" >/dev/null
  (cd / && env -u ZURUDOVORU_LIBRARY PYTHONDONTWRITEBYTECODE=1 \
    "$work/cmake-venv/bin/python" -c "$check_import" "$work/cmake-venv" "$sample")
  mkdir "$work/home"
  HOME=$work/home cmake --install "$build" --prefix "$work/home/.local" >/dev/null
  (cd / && env -u ZURUDOVORU_LIBRARY HOME="$work/home" PYTHONDONTWRITEBYTECODE=1 \
    "$cmake_python" -c "$check_import" "$work/home/.local" "$sample")

  # pip builds the library from this tree (Release, the library alone) and
  # ships it inside the package: offline, with and without build isolation.
  echo "== pip install ./bindings/python (offline, in a fresh venv)"
  for isolation in "" --no-build-isolation; do
    rm -rf "$work/venv"
    /usr/bin/python3 -m venv "$work/venv"
    "$work/venv/bin/pip" install --quiet $isolation ./bindings/python
    "$work/venv/bin/pip" show zurudovoru | grep '^Version: ' >/dev/null
    (cd / && env -u ZURUDOVORU_LIBRARY PYTHONDONTWRITEBYTECODE=1 \
      "$work/venv/bin/python" -c "$check_import" "$work/venv" "$sample")
  done
  echo "== the wheel's library has no run path"
  "$work/venv/bin/pip" wheel --quiet --no-build-isolation --no-deps -w "$work/wheels" ./bindings/python
  (cd "$work/wheels" && "$work/venv/bin/python" -m zipfile -e ./*.whl unpacked)
  if readelf -d "$work/wheels/unpacked/zurudovoru/libzurudovoru.so.0" | grep -E 'R(UN)?PATH'; then
    echo "the wheel's libzurudovoru.so.0 has a run path" >&2
    exit 1
  fi
  echo "== pip install --user ./bindings/python (into a temporary home)"
  mkdir "$work/user-home"
  # Debian's python3 refuses pip outside a venv unless told (PEP 668).
  HOME=$work/user-home /usr/bin/python3 -m pip install --quiet --user --break-system-packages \
    ./bindings/python
  (cd / && env -u ZURUDOVORU_LIBRARY HOME="$work/user-home" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -c "$check_import" "$work/user-home/.local" "$sample")
  if /usr/bin/python3 -m build --version >/dev/null 2>&1; then
    echo "== python3 -m build: an sdist, and a wheel built from it alone"
    /usr/bin/python3 -m build --no-isolation -o "$work/dist" bindings/python \
      >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
    "$work/venv/bin/pip" install --quiet --force-reinstall "$work"/dist/*.whl
    (cd / && env -u ZURUDOVORU_LIBRARY PYTHONDONTWRITEBYTECODE=1 \
      "$work/venv/bin/python" -c "$check_import" "$work/venv" "$sample")
  else
    echo "python3 -m build is not installed (Debian: python3-build): the sdist is not tested"
  fi
  echo "== ZURUDOVORU_USE_SYSTEM_LIBRARY=1 pip install: the package alone, the system's library"
  rm -rf "$work/venv"
  /usr/bin/python3 -m venv "$work/venv"
  ZURUDOVORU_USE_SYSTEM_LIBRARY=1 "$work/venv/bin/pip" install --quiet ./bindings/python
  if find "$work/venv" -name 'libzurudovoru.so*' | grep -q .; then
    echo "ZURUDOVORU_USE_SYSTEM_LIBRARY=1 still shipped a library" >&2
    exit 1
  fi
  libdir=$PWD/$build/src
  (cd / && env -u ZURUDOVORU_LIBRARY LD_LIBRARY_PATH="$libdir" PYTHONDONTWRITEBYTECODE=1 \
    "$work/venv/bin/python" -c '
import sys, zurudovoru
assert zurudovoru.LIBRARY_PATH == "libzurudovoru.so.0", zurudovoru.LIBRARY_PATH
with zurudovoru.open(sys.argv[1]) as disc:
    assert disc.disc_id == "3747869b4ab56124b14044430e6af1b6", disc.disc_id
' "$sample")
fi

# The Dask example (Debian's python3-dask and python3-distributed, for
# Debian's own python3) over builder discs on a LocalCluster of 2 workers:
# its records are the inspector's scan's.
echo "== examples/python/dask_scan.py against zurudovoru scan"
if [ -z "$inspector" ]; then
  echo "the inspector is not built: the Dask scan is not compared"
elif ! /usr/bin/python3 -c 'import dask.distributed' 2>/dev/null; then
  echo "Dask is not installed for /usr/bin/python3 (Debian: python3-dask python3-distributed):" \
    "the Dask scan is not tested"
else
  mkdir "$work/collection"
  "$build/tests/python_discs" "$work/collection"
  cp -r tests/data/sample "$work/collection/tree"
  head -c 40000 "$work/collection/hybrid.iso" > "$work/collection/short.iso"
  "$inspector" scan "$work/collection" -o "$work/scan.jsonl" 2>/dev/null
  PYTHONPATH=$PWD/bindings/python ZURUDOVORU_LIBRARY=$PWD/$build/src/libzurudovoru.so.0 \
  PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 examples/python/dask_scan.py --workers 2 -o "$work/dask.jsonl" \
      "$work/collection"
  /usr/bin/python3 - "$work/scan.jsonl" "$work/dask.jsonl" "$work/collection" <<'PY'
import json, os, sys
def records(path):
    with open(path, encoding="utf-8") as f:
        # The error's words are each side's own; whether there is one is not.
        return [dict(r, error=r["error"] is not None) for r in map(json.loads, f)]
ours, theirs = (records(p) for p in sys.argv[1:3])
# One record for each disc of the collection, whatever the builder writes.
assert len(ours) == len(os.listdir(sys.argv[3])) and ours == theirs, (ours, theirs)
print(f"{len(ours)} records, the same from Dask as from zurudovoru scan")
PY
fi

echo "== bench/python_bench.py (short run)"
ZURUDOVORU_LIBRARY=$PWD/$build/src/libzurudovoru.so.0 PYTHONDONTWRITEBYTECODE=1 \
ZURUDOVORU_DISC_BUILDER=$PWD/$build/tests/python_discs \
  python3 bench/python_bench.py --rounds 3 --iterations 100
