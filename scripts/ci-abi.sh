#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The exported binary interface against its checked-in baseline (docs/abi.md).
set -euo pipefail
exec "$(dirname "$0")/abi-baseline.sh"
