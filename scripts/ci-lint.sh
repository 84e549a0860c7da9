#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lint step of CI: clang-tidy over the library's and the inspector's
# sources, and clang-format over the tree once the tree has been formatted.
#
#   clang-tidy   the checks of .clang-tidy (bugprone-*, a cognitive-complexity
#                ceiling) on every source in src/ and tools/, in parallel; any
#                finding fails the step. No build is needed, only the compile
#                commands of a configured tree. The inspector's sources cost
#                most (each parses CLI11 or nlohmann-json: 2 to 7 s apiece
#                against a tenth of a second for a library source), so they
#                are handed out first and one at a time, and the library's
#                fill in behind them.
#   clang-format when .clang-format-applied exists (the tree has been
#                formatted in its own commit), every C and C++ file must be
#                formatted as .clang-format says; a difference fails.
#
#   ZURU_LINT_BASE  lint only the sources changed since this commit
#                   (e.g. main): for a quick look before committing
#   ZURU_LINT_BUILD build directory for the compile commands
#                   (default build-lint)
#   ZURU_JOBS       parallel clang-tidy runs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZURU_LINT_BUILD:-build-lint}
jobs=${ZURU_JOBS:-$(nproc 2>/dev/null || echo 2)}
status=0

if [ -e .clang-format-applied ]; then
  echo "== clang-format"
  if ! git ls-files -z '*.c' '*.h' '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror; then
    echo "clang-format: the files above differ from .clang-format's style" >&2
    echo "  (clang-format -i FILE, or git clang-format for staged changes)" >&2
    status=1
  fi
else
  echo "== clang-format: skipped until the tree is formatted (.clang-format-applied)"
fi

echo "== clang-tidy"
if [ -n "${ZURU_LINT_BASE:-}" ]; then
  list() { git diff --name-only --diff-filter=d "$ZURU_LINT_BASE" -- "$1"; }
else
  list() { git ls-files "$1"; }
fi
mapfile -t tools < <(list 'tools/*.cpp')
mapfile -t library < <(list 'src/*.cpp')
files=("${tools[@]}" "${library[@]}")
if [ ${#files[@]} -eq 0 ]; then
  echo "no sources to check"
  exit $status
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZURU_BUILD_TESTS=OFF -DZURU_BUILD_TOOLS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  grep -E '(warning|error):' "$log" || cat "$log"
  echo "clang-tidy: findings above (see .clang-tidy)" >&2
  status=1
fi
echo "${#files[@]} sources checked"
exit $status
