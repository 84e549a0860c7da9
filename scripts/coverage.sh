#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Source-based coverage (clang) of src/ by the test suite: a table of line,
# region and branch coverage per library folder, then every branch of src/
# that no test takes. Not run in CI and with no threshold: it shows where a
# fault could pass every test, as a place to look, not a figure to reach.
#
#   scripts/coverage.sh              table and unrun branches
#   ZURU_COVERAGE_BUILD=dir          build directory (default build-coverage)
#   ZURU_JOBS=n                      parallel jobs (default 6)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZURU_COVERAGE_BUILD:-build-coverage}
jobs=${ZURU_JOBS:-6}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZURU_BUILD_TOOLS=ON \
  -DCMAKE_C_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j "$jobs"

profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
# One raw profile per process (%p), so that parallel tests and the
# inspector's child processes do not overwrite each other.
LLVM_PROFILE_FILE="$PWD/$profiles/%p-%m.profraw" \
  ctest --test-dir "$build" -j "$jobs" --output-on-failure >/dev/null
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$build/tests.profdata"

# Every test program and the shared library carry coverage mappings.
objects=()
for bin in "$build"/tests/*_test "$build"/tests/fuzz_replay_*; do
  [ -x "$bin" ] && objects+=(-object "$bin")
done
first=${objects[1]}
rest=("${objects[@]:2}")

# The build maps the source and build folders out of the paths it records
# (reproducible builds): a source file is recorded as
# ./<build folder>/./src/..., which this maps back to the tree.
equivalence="-path-equivalence=./$(realpath --relative-to="$PWD" "$build")/.,$PWD"

# (Tests linking the static library carry the same functions: llvm-cov
# warns that their data differ, and merges them.)
report=$(llvm-cov report "$first" "${rest[@]}" -instr-profile="$build/tests.profdata" \
  "$equivalence" "$PWD/src" 2>/dev/null)
echo "== coverage of src/ by the test suite, per folder"
printf "%-12s %9s %9s %9s\n" folder lines regions branches
echo "$report" | awk '
  # Files are named relative to src/: <folder>/<file>.
  $1 ~ /^[a-z_]+\/.*\.(cpp|hpp)$/ {
    split($1, q, "/"); f = q[1]
    r[f] += $2; rm[f] += $3; l[f] += $8; lm[f] += $9; b[f] += $11; bm[f] += $12
  }
  END {
    for (f in r) {
      printf "%-12s %8.1f%% %8.1f%% %8.1f%%\n", f,
        l[f] ? 100 * (l[f] - lm[f]) / l[f] : 100, r[f] ? 100 * (r[f] - rm[f]) / r[f] : 100,
        b[f] ? 100 * (b[f] - bm[f]) / b[f] : 100
    }
  }' | sort
echo "$report" | tail -n 1 | awk '{printf "%-12s %8s %9s %9s\n", "all", $10, $4, $13}'

echo
echo "== branches no test takes (file:line: the condition's counts, true/false)"
llvm-cov show "$first" "${rest[@]}" -instr-profile="$build/tests.profdata" \
  -show-branches=count -show-line-counts=false -use-color=false "$equivalence" "$PWD/src" \
  2>/dev/null |
  awk '
    # A heading: the path of a file (not a numbered source line), a colon.
    /^[^ |].*src\/.*\.(cpp|hpp):$/ {
      file = substr($0, 1, length($0) - 1); sub(/.*src\//, "src/", file)
    }
    /Branch \(/ && /(True: 0,|False: 0\])/ {
      line = $0; sub(/.*Branch \(/, "", line); sub(/:.*/, "", line)
      print file ":" line ": " substr($0, index($0, "["))
    }'
