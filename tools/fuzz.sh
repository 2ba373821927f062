#!/usr/bin/env bash
# Builds every fuzz harness with clang as a libFuzzer program (address and
# undefined-behaviour sanitizers) and fuzzes each for SECONDS (default 60),
# starting from its seeds in tests/fuzz/seeds/<harness>. Usage:
#   ./tools/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
seconds=${1:-60}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENNA_FUZZ=ON -DPLENNA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for h in build-fuzz/fuzz/*_fuzz; do harnesses+=("$(basename "$h")"); done
fi
failed=()
mkdir -p build-fuzz/artifacts
for h in "${harnesses[@]}"; do
  corpus=build-fuzz/corpus/$h
  mkdir -p "$corpus"
  seeds=tests/fuzz/seeds/$h
  [ -d "$seeds" ] || seeds=
  echo "== $h for ${seconds}s"
  if ! build-fuzz/fuzz/$h -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
         -artifact_prefix=build-fuzz/artifacts/$h- "$corpus" $seeds; then
    failed+=("$h")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]} (inputs in build-fuzz/artifacts)"
  exit 1
fi
