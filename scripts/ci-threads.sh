#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Separate discs on separate threads under ThreadSanitizer: a third build
# (clang, static library) that compiles only the library and the thread
# stress program, so that it stays small on a 2-core machine. Any report,
# or a wrong result of the program itself, fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZURU_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZURU_SANITIZE_THREAD=ON \
  -DZURU_BUILD_TOOLS=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target thread_stress
TSAN_OPTIONS="halt_on_error=1:exitcode=66:report_signal_unsafe=1:second_deadlock_stack=1" \
  build-tsan/tests/thread_stress
