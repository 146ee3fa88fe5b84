#!/usr/bin/env bash
# Checks what installing gives from a build folder: scripts/check-install.sh <build folder>.
# Builds the Debian package and looks into it; installs the same tree into a temporary prefix
# (not the one the build was configured for), validates its desktop entry and AppStream
# metainfo, and runs the end-to-end smoke test of the program as installed there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-install.sh <build folder>}" && pwd)"
app_id=app.wrenlight.Wrenlight

fail() {
  echo "check-install: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
deb="$build/wrenlight_${version}_$(dpkg --print-architecture).deb"
rm -f "$build"/wrenlight_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack wrote no $deb"

# What the package says of itself: its name, the project's version, and dependencies that
# dpkg-shlibdeps read from the libraries the program and its web module link.
[ "$(dpkg-deb --field "$deb" Package)" = wrenlight ] || fail "the package is not named wrenlight"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb --field "$deb" Section)" = web ] || fail "the package's section is not web"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libsoup-3.0-0 librsvg2-common; do
  case ", $depends," in *", $library "* | *", $library,"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done

# Every file a desktop expects, in the package under /usr.
packaged=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./usr/||' | sort)
expected=(bin/wrenlight lib/wrenlight/wrenlight-web.so
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml")
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/wrenlight.png")
done
for icon in "$root"/data/icons/hicolor/scalable/*/*.svg; do
  expected+=("share/icons/hicolor/scalable/${icon#"$root"/data/icons/hicolor/scalable/}")
done
# The translations, one catalogue for each language of po/LINGUAS.
for language in $(grep -v '^#' "$root/po/LINGUAS"); do
  expected+=("share/locale/$language/LC_MESSAGES/wrenlight.mo")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$packaged" || fail "the package holds no /usr/$file"
done

# The same tree from cmake --install, into a prefix of its own.
work=$(mktemp -d "${TMPDIR:-/tmp}/wrenlight-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" = "$packaged" ] || fail "cmake --install and the package differ:
$(diff <(echo "$installed") <(echo "$packaged") || true)"

desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
# The tree as a whole: the metainfo's launchable is the desktop entry beside it.
appstreamcli validate-tree --no-net "$prefix"
grep -qF "<release version=\"$version\"" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo does not list release $version"
# The desktop entry and the metainfo carry every language's texts.
for language in $(grep -v '^#' "$root/po/LINGUAS"); do
  grep -q "^Comment\[$language\]=" "$prefix/share/applications/$app_id.desktop" ||
    fail "the desktop entry has no $language comment"
  grep -q "<summary xml:lang=\"$language\">" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo has no $language summary"
done

WL_E2E_BUILD_DIR="$build" WL_E2E_INSTALLED_PREFIX="$prefix" \
  WL_E2E_ARTIFACTS="${WL_E2E_ARTIFACTS:-$build/e2e-artifacts}" \
  "$root/tests/e2e/run.sh" "$root/tests/e2e/test_installed.py" -q
echo "check-install: $deb and the installed tree are complete and run"
