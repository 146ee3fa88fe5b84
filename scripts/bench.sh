#!/usr/bin/env bash
# Builds a Release build in build-bench and runs the store's benchmarks and those of the
# bookmarks manager (on the tests' headless platform), then the popover soak
# (bench/soak_popover.py: the program on a private test desktop, the popover opened and closed
# 1,000 times, the memory of the program and its web process before and after).
#
#   scripts/bench.sh [--no-soak | --soak-only] [--soak-cycles=N] [wrenlight_bench arguments]
#
# Every other argument goes to wrenlight_bench (for example --benchmark_filter=Decode or
# --benchmark_repetitions=5). Environment: WRENLIGHT_SOAK=0 skips the soak like --no-soak.
# The soak script takes more options of its own (other pages, closing by a click, a wrapper
# such as heaptrack); run it directly for those. Files are written to temporary folders under
# $TMPDIR (or /tmp), removed at the end.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

store=1
soak="${WRENLIGHT_SOAK:-1}"
soak_args=()
bench_args=()
for arg in "$@"; do
  case "$arg" in
    --no-soak) soak=0 ;;
    --soak-only) store=0 ;;
    --soak-cycles=*) soak_args+=(--cycles "${arg#--soak-cycles=}") ;;
    *) bench_args+=("$arg") ;;
  esac
done

targets=()
[ "$store" = 1 ] && targets+=(wrenlight_bench wrenlight_list_bench)
[ "$soak" != 0 ] && targets+=(wrenlight)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "bench.sh: --no-soak and --soak-only leave nothing to run" >&2
  exit 2
fi

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DWRENLIGHT_TESTS=ON -DWRENLIGHT_BENCHMARKS=ON
cmake --build "$build" --target "${targets[@]}"

if [ "$store" = 1 ]; then
  "$build/bench/wrenlight_bench" "${bench_args[@]}"
  "$build/bench/wrenlight_list_bench" "${bench_args[@]}"
fi
if [ "$soak" != 0 ]; then
  # Debian's Python: python3-gi, which the desktop's helpers use, is installed for it.
  /usr/bin/python3 "$root/bench/soak_popover.py" --build-dir "$build" "${soak_args[@]}"
fi

# The tray menu with many pinned bookmarks, in process and through the program itself, on the
# end-to-end test desktop; where the desktop backend is built, unless WRENLIGHT_BENCH_TRAY=0.
if [ "$store" = 1 ] && [ "${WRENLIGHT_BENCH_TRAY:-1}" != 0 ] &&
  grep -q '^WRENLIGHT_DESKTOP:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" --target wrenlight wrenlight_tray_bench wrenlight_icon_sync_bench
  "$root/bench/tray_menu_bench.py" --build "$build"
fi
