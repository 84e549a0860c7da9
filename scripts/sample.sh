#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the library and the zurudovoru inspector, then shows the bundled
# sample disc (extra arguments go to the inspector: scripts/sample.sh dump).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZURU_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target zurudovoru-cli
exec build-release/tools/zurudovoru "${@:-info}"
