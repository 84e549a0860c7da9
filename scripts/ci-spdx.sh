#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file carries its SPDX licence identifier (scripts/spdx.sh).
set -euo pipefail
exec "$(dirname "$0")/spdx.sh" --check
