#!/usr/bin/env bash
# Installs what is needed, builds Wrenlight and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DWRENLIGHT_TESTS=OFF -DWRENLIGHT_BENCHMARKS=OFF
cmake --build "$root/build" -j "$(nproc)"

exec "$root/build/app/wrenlight"
