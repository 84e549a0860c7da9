#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when an #include points up the stack: a library folder including a
# folder listed after it in scripts/layers.txt, a folder missing from that
# list, or a tool or example including anything but the public headers.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A rank
n=0
while read -r layer; do
  case "$layer" in ''|'#'*) continue ;; esac
  rank[$layer]=$n
  n=$((n + 1))
done < scripts/layers.txt

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${rank[$folder]+x}" ]; then
    echo "src/$folder is not listed in scripts/layers.txt" >&2
    status=1
  fi
done
while IFS=: read -r file line text; do
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
  [ "$target" = "zurudovoru" ] && continue
  [ -n "${rank[$target]+x}" ] || continue
  case "$file" in
    src/*)
      folder=$(cut -d/ -f2 <<<"$file")
      [ -n "${rank[$folder]+x}" ] || continue
      if [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
        echo "$file:$line: $folder includes $target, which lies above it" >&2
        status=1
      fi
      ;;
    tools/*|examples/*)
      echo "$file:$line: programs include only the public headers (zurudovoru/...)" >&2
      status=1
      ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src tools examples || true)
[ $status -eq 0 ] && echo "layers: every include points down the stack"
exit $status
