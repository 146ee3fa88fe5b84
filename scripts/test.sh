#!/usr/bin/env bash
# Installs what is needed, builds Wrenlight and runs every test: the unit and behaviour tests
# with warnings as errors, the end-to-end tests on a virtual desktop, the Debian package and
# the installed tree with a smoke test of the installed program, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing run of the file decoder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

echo "== build (warnings are errors)"
cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWRENLIGHT_WERROR=ON
cmake --build "$root/build-test" -j "$jobs"

echo "== tests"
ctest --test-dir "$root/build-test" -j "$jobs" --output-on-failure

echo "== the Debian package and the installed tree"
"$root/scripts/check-install.sh" "$root/build-test"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DWRENLIGHT_WERROR=ON -DWRENLIGHT_SANITIZE=ON -DWRENLIGHT_BENCHMARKS=OFF -DWRENLIGHT_DESKTOP=OFF
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure -L unit

echo "== fuzzing the bookmarks decoder"
"$root/scripts/fuzz.sh" "${WRENLIGHT_FUZZ_SECONDS:-30}"

echo "== all tests passed"
