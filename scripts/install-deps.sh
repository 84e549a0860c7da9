#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, with apt-get, the Debian 12 packages the project needs that this
# machine lacks. Nothing is installed when everything is there.
#   scripts/install-deps.sh          build, test, benchmark and fuzz tools,
#                                    documentation and Debian packaging
#   scripts/install-deps.sh --build  only what building the library and the
#                                    inspector needs
set -euo pipefail
build_only=(cmake ninja-build g++ pkg-config libcli11-dev nlohmann-json3-dev libflac-dev)
full=("${build_only[@]}" clang clang-format clang-tidy libclang-rt-14-dev llvm libgtest-dev
      libgmock-dev libbenchmark-dev valgrind graphviz librsvg2-bin libxml2-utils
      python3 mypy abigail-tools
      scdoc doxygen debhelper dpkg-dev fakeroot lintian man-db flac ffmpeg
      gddrescue)
# The inspector's scan writes SQLite; pip installs of the Python package are
# tested in a venv, and the scan's Dask example on a LocalCluster.
build_only+=(libsqlite3-dev)
full+=(libsqlite3-dev python3-venv python3-build python3-dask python3-distributed)
if [ "${1:-}" = "--build" ]; then packages=("${build_only[@]}"); else packages=("${full[@]}"); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
