#!/usr/bin/env bash
# Builds the libFuzzer target for the bookmarks reader with clang in build-fuzz and runs it
# for the given number of seconds (30 by default). Further arguments go to libFuzzer.
# The committed seeds in fuzz/corpus are copied into a scratch corpus inside build-fuzz,
# which keeps growing from run to run; crashing inputs land in build-fuzz/artifacts.
# Exits non-zero when the fuzzer finds a crash.
set -euo pipefail

seconds="${1:-30}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"

generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWRENLIGHT_FUZZERS=ON -DWRENLIGHT_TESTS=OFF -DWRENLIGHT_BENCHMARKS=OFF \
  -DWRENLIGHT_DESKTOP=OFF
cmake --build "$build" --target fuzz_decode_bookmarks

corpus="$build/corpus/decode_bookmarks"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/fuzz/corpus/* "$corpus"/

status=0
"$build/fuzz/fuzz_decode_bookmarks" \
  -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -dict="$root/fuzz/bookmarks.dict" -artifact_prefix="$artifacts/" \
  "$@" "$corpus" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the fuzzer stopped with status $status; see $artifacts" >&2
fi
exit "$status"
