#!/usr/bin/env bash
# Builds the programs and starts Tessari with data/samplecd as the only CD-ROM
# drive (through a mount table of its own); the new set goes to build/program/map.
set -euo pipefail
cd "$(dirname "$0")/../.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENNA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
mounts="$(mktemp)"
trap 'rm -f "$mounts"' EXIT
printf 'samplecd %s iso9660 ro 0 0\n' "$PWD/data/samplecd" > "$mounts"
PLENNA_MOUNTS_FILE="$mounts" build/program/Tessari "$@"
