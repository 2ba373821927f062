#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts PlennaSys from the
# complete program folder in build/program (with the sample data). Without a
# session bus (no desktop session) the program gets one of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENNA_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
program=./build/program/PlennaSys
bus_socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus"
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "$bus_socket" ]; then
  exec dbus-run-session -- "$program" "$@"
fi
exec "$program" "$@"
