#!/usr/bin/env bash
# Builds a Release build in build-bench and runs the store's benchmarks and those of the
# bookmarks manager (on the tests' headless platform), then, where the desktop backend is
# built, the tray menu's benchmarks (bench/tray_menu_bench.py) and the desktop benchmark
# (bench/desktop_bench.py: the program against bare GTK and WebKitGTK programs on a private
# test desktop: start-up, idle memory and wake-ups, kept pages, the popover's latency, and the
# popover soak, bench/soak_popover.py, which opens and closes the popover 1,000 times).
#
#   scripts/bench.sh [--no-soak | --soak-only] [--soak-cycles=N] [--no-desktop]
#                    [--desktop-quick] [wrenlight_bench arguments]
#
# Every other argument goes to wrenlight_bench (for example --benchmark_filter=Decode or
# --benchmark_repetitions=5). --no-desktop (or WRENLIGHT_BENCH_DESKTOP=0) leaves the desktop
# benchmark out; the soak then runs on its own, as --soak-only runs it. --desktop-quick gives
# it fewer repetitions and shorter waits. Environment: WRENLIGHT_SOAK=0 skips the soak like
# --no-soak; WRENLIGHT_BENCH_TRAY=0 skips the tray menu's benchmarks. The scripts take more
# options of their own (other pages, closing by a click, a wrapper such as heaptrack, parts of
# the desktop benchmark); run them directly for those. Files are written to temporary folders
# under $TMPDIR (or /tmp), removed at the end.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

store=1
soak="${WRENLIGHT_SOAK:-1}"
desktop="${WRENLIGHT_BENCH_DESKTOP:-1}"
soak_args=()
desktop_args=()
bench_args=()
for arg in "$@"; do
  case "$arg" in
    --no-soak) soak=0 ;;
    --soak-only) store=0 ;;
    --soak-cycles=*)
      soak_args+=(--cycles "${arg#--soak-cycles=}")
      desktop_args+=(--soak-cycles "${arg#--soak-cycles=}")
      ;;
    --no-desktop) desktop=0 ;;
    --desktop-quick) desktop_args+=(--quick) ;;
    *) bench_args+=("$arg") ;;
  esac
done
# The soak only, as asked for, runs on its own.
[ "$store" = 1 ] || desktop=0

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DWRENLIGHT_TESTS=ON -DWRENLIGHT_BENCHMARKS=ON
desktop_built=0
grep -q '^WRENLIGHT_DESKTOP:BOOL=ON' "$build/CMakeCache.txt" && desktop_built=1
[ "$desktop_built" = 1 ] || desktop=0

# The desktop benchmark runs the soak itself; on its own it runs without the benchmark.
soak_alone=0
[ "$soak" != 0 ] && [ "$desktop" = 0 ] && soak_alone=1
[ "$soak" = 0 ] && desktop_args+=(--no-soak)

targets=()
[ "$store" = 1 ] && targets+=(wrenlight_bench wrenlight_list_bench)
[ "$soak_alone" = 1 ] && targets+=(wrenlight)
[ "$desktop" = 1 ] && targets+=(wrenlight floor_tray floor_tray_webkit_linked floor_webkit)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "bench.sh: --no-soak and --soak-only leave nothing to run" >&2
  exit 2
fi
cmake --build "$build" --target "${targets[@]}"

if [ "$store" = 1 ]; then
  "$build/bench/wrenlight_bench" "${bench_args[@]}"
  "$build/bench/wrenlight_list_bench" "${bench_args[@]}"
fi
if [ "$soak_alone" = 1 ]; then
  # Debian's Python: python3-gi, which the desktop's helpers use, is installed for it.
  /usr/bin/python3 "$root/bench/soak_popover.py" --build-dir "$build" "${soak_args[@]}"
fi

# The tray menu with many pinned bookmarks, in process and through the program itself, on the
# end-to-end test desktop; where the desktop backend is built, unless WRENLIGHT_BENCH_TRAY=0.
if [ "$store" = 1 ] && [ "${WRENLIGHT_BENCH_TRAY:-1}" != 0 ] && [ "$desktop_built" = 1 ]; then
  cmake --build "$build" --target wrenlight wrenlight_tray_bench wrenlight_icon_sync_bench
  "$root/bench/tray_menu_bench.py" --build "$build"
fi

# Wrenlight against its floors on the end-to-end test desktop, with the soak unless left out.
if [ "$desktop" = 1 ]; then
  /usr/bin/python3 "$root/bench/desktop_bench.py" --build-dir "$build" "${desktop_args[@]}"
fi
