#!/usr/bin/env bash
# Installs what Wrenlight needs, from Debian 12's packages only. Does nothing when every
# package is already present.
#   install-deps.sh --run     what building and running the program need (scripts/run.sh)
#   install-deps.sh [--test]  that and what the tests, benchmarks and fuzzing add (scripts/test.sh)
#   install-deps.sh --run|--test --list   prints the packages, one a line, and installs nothing
# A user who only wants to run Wrenlight gets no test desktop, no second compiler and no test
# libraries: scripts/check-run-packages.py checks that the run list holds none of them and
# that it is enough for the build scripts/run.sh makes.
set -euo pipefail

# What building and running need, one group a line.
run_packages=(
  # the compiler and the build
  build-essential cmake ninja-build pkg-config
  # the program's libraries
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libx11-dev libsimdjson-dev
  # its pictures: SVG through gdk-pixbuf's loader, the application icon drawn at the usual
  # sizes while building (rsvg-convert), symbols, emoji and text
  librsvg2-common libgdk-pixbuf2.0-bin librsvg2-bin
  adwaita-icon-theme fonts-noto-color-emoji fonts-dejavu-core
  # audio and video in pages
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # the translations: catalogues compiled, the desktop entry and metainfo translated
  gettext
)

# What the tests, the benchmarks and fuzzing add.
test_packages=(
  # the sources, formatting, the fuzzer
  git clang clang-format libclang-rt-14-dev libfuzzer-14-dev
  # the Debian package (its dependencies read by dpkg-shlibdeps), and the checks of the
  # desktop entry and metainfo
  dpkg-dev desktop-file-utils appstream
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end tests on a virtual display
  xvfb xauth dbus-x11 dbus xfce4-panel xfwm4 trayer xdotool imagemagick
  python3 at-spi2-core gir1.2-atspi-2.0
  python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 gir1.2-webkit2-4.1 python3-pytest x11-utils
  # the desktop benchmark reads the screen and its windows' events through Xlib
  python3-xlib
  # the fixture server encodes its media
  gstreamer1.0-tools
)

packages=("${run_packages[@]}" "${test_packages[@]}")
list=false
for argument in "$@"; do
  case "$argument" in
    --run) packages=("${run_packages[@]}") ;;
    --test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    --list) list=true ;;
    *)
      echo "usage: install-deps.sh [--run | --test] [--list]" >&2
      exit 2
      ;;
  esac
done

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
