#!/usr/bin/env bash
# Installs what is needed, checks that the run command's packages hold no test package and
# suffice for its build, builds Wrenlight and runs every test: the unit and behaviour tests
# with warnings as errors, the end-to-end tests on a virtual desktop, the Debian package and
# the installed tree with a smoke test of the installed program, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer with a part of the end-to-end tests against
# the sanitized program, and a short fuzzing run of the file decoder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh" --test

echo "== the run command installs no test package and is enough for its build"
/usr/bin/python3 "$root/scripts/check-run-packages.py"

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
  -DWRENLIGHT_WERROR=ON -DWRENLIGHT_SANITIZE=ON -DWRENLIGHT_BENCHMARKS=OFF
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure -L unit

echo "== the desktop backend under the sanitizers: tray items and menus, a panel restart, the"
echo "   popover with a popup, the bookmarks manager and the editor"
# GTK, GLib and WebKit keep much until the process ends, so leaks are not looked for here; any
# other report ends the program, and so fails its test.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  WL_E2E_BUILD_DIR="$root/build-asan" WL_E2E_ARTIFACTS="$root/build-asan/e2e-artifacts" \
  "$root/tests/e2e/run.sh" "$root/tests/e2e/test_tray_backend.py" "$root/tests/e2e/test_no_tray.py" \
  "$root/tests/e2e/test_popups.py" "$root/tests/e2e/test_bookmark_list.py"

echo "== fuzzing the bookmarks decoder"
"$root/scripts/fuzz.sh" "${WRENLIGHT_FUZZ_SECONDS:-30}"

echo "== all tests passed"
