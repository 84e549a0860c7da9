#!/usr/bin/env bash
# The exported binary interface against its checked-in baseline (docs/abi.md).
set -euo pipefail
exec "$(dirname "$0")/abi-baseline.sh"
