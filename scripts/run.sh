#!/usr/bin/env bash
# Installs what building and running need, builds Wrenlight and starts it.
#   run.sh                          the above, in the folder build
#   run.sh --configure-only FOLDER [cmake arguments]
#                                   installs and configures the same build in FOLDER, and stops
#                                   there (scripts/check-run-packages.py looks at what it finds)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The build the program runs from: no tests and no benchmarks, so none of their libraries.
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DWRENLIGHT_TESTS=OFF -DWRENLIGHT_BENCHMARKS=OFF)

"$root/scripts/install-deps.sh" --run
if [ "${1:-}" = --configure-only ]; then
  exec cmake -S "$root" -B "${2:?usage: run.sh --configure-only FOLDER [cmake arguments]}" \
    "${options[@]}" "${@:3}"
fi
cmake -S "$root" -B "$root/build" "${options[@]}"
cmake --build "$root/build" -j "$(nproc)"

exec "$root/build/app/wrenlight"
