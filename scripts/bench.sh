#!/usr/bin/env bash
# Builds the benchmarks in a Release build in build-bench and runs them; arguments go to
# wrenlight_bench (for example --benchmark_filter=Decode or --benchmark_repetitions=5).
# Files are written to a temporary folder under $TMPDIR (or /tmp), removed at the end.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DWRENLIGHT_TESTS=OFF -DWRENLIGHT_BENCHMARKS=ON
cmake --build "$build" --target wrenlight_bench

# The tray menu with many pinned bookmarks, in process and through the program itself, on the
# end-to-end test desktop; where the desktop backend is built, unless WRENLIGHT_BENCH_TRAY=0.
if [ "${WRENLIGHT_BENCH_TRAY:-1}" != 0 ] && grep -q '^WRENLIGHT_DESKTOP:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" --target wrenlight wrenlight_tray_bench
  "$root/bench/tray_menu_bench.py" --build "$build"
fi

exec "$build/bench/wrenlight_bench" "$@"
