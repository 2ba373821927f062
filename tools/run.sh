#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts PlennaSys from the
# complete program folder in build/program (with the sample data).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENNA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec ./build/program/PlennaSys "$@"
