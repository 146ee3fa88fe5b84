#!/usr/bin/env bash
# Installs everything Wrenlight needs to build, run and test, from Debian 12's
# packages only. Does nothing when every package is already present.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git clang clang-format
  libclang-rt-14-dev libfuzzer-14-dev
  # the program
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libx11-dev
  libsimdjson-dev librsvg2-common librsvg2-dev libgdk-pixbuf2.0-bin
  adwaita-icon-theme fonts-noto-color-emoji fonts-dejavu-core
  # installing: the application icon drawn at the usual sizes, the Debian package (its
  # dependencies read by dpkg-shlibdeps), and the checks of the desktop entry and metainfo
  librsvg2-bin dpkg-dev desktop-file-utils appstream
  # the translations: catalogues compiled and checked, the desktop entry and metainfo translated
  gettext
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # end-to-end tests on a virtual display
  xvfb xauth dbus-x11 dbus xfce4-panel xfwm4 trayer xdotool imagemagick
  python3 at-spi2-core gir1.2-atspi-2.0
  python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 gir1.2-webkit2-4.1 python3-pytest x11-utils
  # the desktop benchmark reads the screen and its windows' events through Xlib
  python3-xlib
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
)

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
