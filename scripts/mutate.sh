#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Mutation testing: applies one mutant at a time (one changed line of a
# library source), rebuilds the one build directory, runs ctest with a time
# limit, and lists the mutants no test kills. A survivor shows where a real
# fault would pass every test: write the test that fails on it (or note
# why the change is equivalent). Not run in CI.
#
#   scripts/mutate.sh [folder...]    mutants of those folders (default: all)
#   ZURU_MUTATE_BUILD=dir            build directory (default build-mutate)
#   ZURU_MUTATE_TIMEOUT=s            ctest time limit per mutant (default 120)
#   ZURU_JOBS=n                      parallel jobs (default 6)
#   ZURU_MUTATE_CMAKE_ARGS="..."     extra configure arguments (a sanitizer
#                                    build sees mutants that only read
#                                    out of bounds)
#
# Mutants live in scripts/mutants/<folder>.txt, one a line:
#
#   file.cpp @@ text on the line @@ replacement
#
# (path relative to src/<folder>/; the first line holding the text exactly is
# changed, the text replaced once). A mutant whose text is no longer found
# is reported as stale. The sources are restored after every mutant and on
# exit, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZURU_MUTATE_BUILD:-build-mutate}
limit=${ZURU_MUTATE_TIMEOUT:-120}
jobs=${ZURU_JOBS:-6}

folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
  for list in scripts/mutants/*.txt; do folders+=("$(basename "$list" .txt)"); done
fi

# shellcheck disable=SC2086 # the extra arguments are words
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZURU_BUILD_TOOLS=ON \
  ${ZURU_MUTATE_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
if ! ctest --test-dir "$build" -j "$jobs" --timeout "$limit" >/dev/null; then
  echo "the suite fails without mutants: fix that first" >&2
  exit 1
fi

backup=""
target=""
restore() {
  if [ -n "$backup" ]; then
    cp "$backup" "$target"
    rm -f "$backup"
    backup=""
  fi
}
trap restore EXIT

total=0
killed=0
survivors=()
stale=()
for folder in "${folders[@]}"; do
  list="scripts/mutants/$folder.txt"
  [ -f "$list" ] || { echo "no mutants for $folder ($list)" >&2; continue; }
  while IFS= read -r entry; do
    [ -z "$entry" ] || [ "${entry:0:1}" = "#" ] && continue
    file=${entry%% @@ *}
    rest=${entry#* @@ }
    text=${rest%% @@ *}
    replacement=${rest#* @@ }
    target="src/$folder/$file"
    line=$(grep -nF -- "$text" "$target" | head -n 1 | cut -d: -f1 || true)
    if [ -z "$line" ]; then
      stale+=("$folder/$file: $text")
      continue
    fi
    total=$((total + 1))
    backup=$(mktemp)
    cp "$target" "$backup"
    TEXT="$text" REPL="$replacement" LINE="$line" perl -i -pe \
      'if ($. == $ENV{LINE}) { my $t = quotemeta($ENV{TEXT}); s/$t/$ENV{REPL}/ }' "$target"
    label="$folder/$file:$line: $text -> $replacement"
    if ! cmake --build "$build" -j "$jobs" >/dev/null 2>&1; then
      echo "killed (does not build): $label"
      killed=$((killed + 1))
    elif ctest --test-dir "$build" -j "$jobs" --timeout "$limit" --stop-on-failure \
        >/dev/null 2>&1; then
      echo "SURVIVED: $label"
      survivors+=("$label")
    else
      echo "killed: $label"
      killed=$((killed + 1))
    fi
    restore
  done <"$list"
done
# The restored sources, built again, leave the directory ready for the next run.
cmake --build "$build" -j "$jobs" >/dev/null

echo
echo "$killed of $total mutants killed"
for s in "${stale[@]}"; do echo "stale (text not found): $s"; done
for s in "${survivors[@]}"; do echo "survivor: $s"; done
