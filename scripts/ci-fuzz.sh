#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a fixed number of inputs
# with a fixed seed (about a minute each; the same run on every machine, so
# that a green run here is a green run in CI), starting
# from the checked-in corpus and regression inputs. Any finding fails the
# step: a crash, a sanitizer report, a leak, an input that takes more than
# 10 s (an unbounded loop) or more than 2 GiB (an allocation sized by the
# disc). The input that caused it is kept under <build>/findings/.
#
#   ZURU_FUZZ_SCALE    multiplies the number of inputs per target (default 1)
#   ZURU_FUZZ_BUILD    build directory (default build-fuzz-ci)
#   ZURU_JOBS          parallel build jobs (default: the number of cores)
#
# The corpus and the regressions also replay through every target's entry
# point in each ctest run (tests/fuzz/tests.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${ZURU_FUZZ_SCALE:-1}
build=${ZURU_FUZZ_BUILD:-build-fuzz-ci}
jobs=${ZURU_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZURU_BUILD_FUZZ=ON -DZURU_BUILD_TESTS=OFF -DZURU_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_image fuzz_ifo fuzz_nav fuzz_catalog fuzz_vm fuzz_lpcm \
  fuzz_spu

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"

# Longest input per target: a navigation pack, an information file (with a
# leading selector byte, and for the audio manager its AUDIO_PP.IFO), a
# disc image (the plain images of the corpus are about 600 KiB), a command
# table with a manager, a title set and menu objects (the sample's are 70 KiB),
# the packets of one LPCM stream (eight packs' worth).
declare -A max_len=([nav]=2048 [ifo]=65536 [image]=700000 [catalog]=700000 [vm]=100000
  [lpcm]=16384)
# A sub-picture unit is at most 65535 bytes; its faults show in far fewer.
max_len[spu]=8192
# Inputs per target: about a minute each on a 2026 build machine (the
# catalogue's, over disc images too, and the navigation machine's, about
# 20 s; the image target's fixed run reaches block-by-block UDF scans at
# about 46 inputs/s, so it takes fewer).
declare -A runs=([nav]=200000 [ifo]=50000 [image]=6000 [catalog]=10000 [vm]=20000
  [lpcm]=1000000)
# (The LPCM target's million inputs take about 30 s.)
runs[spu]=5000000 # about 25 s: units are small and quick to read
# Seeds beyond the target's own: the catalogue starts from the image seeds too.
declare -A more_seeds=([catalog]=fuzz/corpus/image)

# One target's fixed run; its log and status land in the scratch folder.
run_target() {
  local target=$1 n=$(( runs[$1] * scale ))
  # New inputs go to a scratch corpus; the checked-in one is only read.
  mkdir -p "$work/$target"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$target" -runs="$n" -seed=1 -timeout=10 -rss_limit_mb=2048 \
      -max_len="${max_len[$target]}" -dict=fuzz/zurudovoru.dict -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" \
      "$work/$target" "fuzz/corpus/$target" "fuzz/regressions/$target" ${more_seeds[$target]:-} \
      2>"$work/$target.log"; then
    echo 0 >"$work/$target.status"
  else
    echo 1 >"$work/$target.status"
  fi
}

# The targets run side by side, one per core: each run is fixed by its seed
# and count, so running them together changes nothing but the wall time.
targets=(image catalog nav ifo vm lpcm spu) # longest first
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for target in "${targets[@]}"; do
  echo "== fuzz_$target, $((runs[$target] * scale)) inputs"
  if [ "$(cat "$work/$target.status")" != 0 ]; then
    tail -n 60 "$work/$target.log"
    echo "fuzz_$target found a problem; the input is in $findings/" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$target.log" || true
  fi
done
exit $status
