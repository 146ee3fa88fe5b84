#!/usr/bin/env bash
# Installs what is needed, builds Wrenlight and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DWRENLIGHT_TESTS=OFF -DWRENLIGHT_BENCHMARKS=OFF
cmake --build "$root/build" -j "$(nproc)"

program="$root/build/app/wrenlight"
if [ ! -x "$program" ]; then
  echo "Wrenlight's libraries are built; the program itself is not part of this version yet."
  exit 0
fi
exec "$program"
