#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX licence identifiers at the top of every source file: C and C++
# sources and headers, CMake files, shell and Python scripts. The line is
# the file's first, or its second after a "#!" line, as a comment in the
# file's own syntax:
#   /* SPDX-License-Identifier: MIT */   C (.c, .h)
#   // SPDX-License-Identifier: MIT      C++ (.cpp, .hpp)
#   # SPDX-License-Identifier: MIT       CMake, shell, Python
#
#   scripts/spdx.sh --check   list the files without one; fails if any
#   scripts/spdx.sh --fix     add the line to the files without one
# Files are those git tracks or would track (untracked, not ignored).
set -euo pipefail
cd "$(dirname "$0")/.."
id="SPDX-License-Identifier: MIT"
mode=${1:-}
case $mode in --check | --fix) ;; *) echo "usage: $0 --check | --fix" >&2; exit 2 ;; esac

# The comment line for a file, or nothing when the file is not a source.
comment_for() {
  local f=$1
  case $f in
    tests/data/* | fuzz/corpus/* | fuzz/regressions/* | fuzz/seeds/*) return ;;
    *.c | *.h) echo "/* $id */" ;;
    *.cpp | *.hpp | *.cc | *.hh) echo "// $id" ;;
    *.cmake | *.cmake.in | */CMakeLists.txt | CMakeLists.txt | *.sh | *.bash | *.py | \
      *.bash-completion) echo "# $id" ;;
    *)
      # Scripts known by their interpreter line.
      if head -n 1 "$f" 2>/dev/null | grep -qE '^#!.*([/ ](ba|da)?sh|python3?)( |$)'; then
        echo "# $id"
      fi
      ;;
  esac
}

# Whether the file has the identifier where it belongs.
has_id() {
  local f=$1 first
  first=$(head -n 1 "$f")
  if [[ $first == "#!"* ]]; then
    sed -n 2p "$f" | grep -qF "$id"
  else
    grep -qF "$id" <<<"$first"
  fi
}

missing=()
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  line=$(comment_for "$f")
  [ -n "$line" ] || continue
  has_id "$f" && continue
  missing+=("$f")
  if [ "$mode" = --fix ]; then
    if [[ $(head -n 1 "$f") == "#!"* ]]; then
      sed -i "1a\\$line" "$f"
    else
      sed -i "1i\\$line" "$f"
    fi
  fi
done < <(git ls-files -co --exclude-standard -z | sort -z)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$mode" = --fix ]; then
  printf 'spdx: added to %s\n' "${missing[@]}"
  exit 0
fi
printf 'spdx: no licence identifier in %s\n' "${missing[@]}" >&2
echo "spdx: ${#missing[@]} files; scripts/spdx.sh --fix adds it" >&2
exit 1
