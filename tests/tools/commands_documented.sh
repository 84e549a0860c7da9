#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every command the inspector lists in --help has its man page section
# (docs/man/zurudovoru.1/command-<name>.scd) and its bash completion entry,
# and neither names a command the inspector does not have.
#   commands_documented.sh INSPECTOR SOURCE_DIR
set -euo pipefail
cli=$1 src=$2
listed=$("$cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && /^  [^ ]/ { print $1 }' | sort)
[ -n "$listed" ] || { echo "no commands in $cli --help" >&2; exit 1; }
man=$(cd "$src/docs/man/zurudovoru.1" && ls command-*.scd | sed 's/^command-//; s/\.scd$//' | sort)
completion=$(sed -n 's/^ *\[\([a-z0-9-]*\)\]=.*/\1/p' \
  "$src/tools/zurudovoru/zurudovoru.bash-completion" | grep -v -- '^--' | sort)
status=0
if [ "$listed" != "$man" ]; then
  echo "man page sections differ from the inspector's commands:" >&2
  diff <(echo "$listed") <(echo "$man") >&2 || true
  status=1
fi
if [ "$listed" != "$completion" ]; then
  echo "bash completion entries differ from the inspector's commands:" >&2
  diff <(echo "$listed") <(echo "$completion") >&2 || true
  status=1
fi
exit $status
