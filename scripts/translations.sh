#!/usr/bin/env bash
# The program's translations (po/):
#   scripts/translations.sh update   writes po/wrenlight.pot from the sources, the desktop entry
#                                    and the metainfo, and merges it into every catalogue
#   scripts/translations.sh check    fails when the template is not what the sources give, or
#                                    a catalogue is invalid, lacks a text or has a fuzzy one
# A text marked in the sources without its translations makes `check` (a test) fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
po="$root/po"

fail() {
  echo "translations: $*" >&2
  exit 1
}

# The program's own folders: every source that shows a text (not the tests, benchmarks or
# fuzzers), in a fixed order so the template does not change with the file system's.
sources() {
  (cd "$root" && find app bookmark_list browser editor model persistence platform settings tray \
    tray_items -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
}

metainfo_rules() {
  for its in /usr/share/gettext/its/metainfo.its /usr/share/gettext-*/its/metainfo.its; do
    if [ -f "$its" ]; then
      echo "$its"
      return
    fi
  done
  fail "no ITS rules for AppStream metainfo (the gettext or appstream package)"
}

# The template as the sources give it, written to $1.
extract() {
  local out="$1"
  local version
  version=$(sed -n 's/^project(Wrenlight VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  (cd "$root" && sources | xgettext --files-from=- --output="$out" --language=C++ \
    --from-code=UTF-8 --keyword --keyword=tr --keyword=trc:1c,2 --keyword=trn:1,2 \
    --keyword=trNoop --add-comments=TRANSLATORS: --package-name=Wrenlight \
    --package-version="$version" --msgid-bugs-address=developers@wrenlight.app --sort-by-file \
    --add-location=file)
  (cd "$root" && xgettext --join-existing --output="$out" --language=Desktop \
    --add-location=file data/app.wrenlight.Wrenlight.desktop.in)
  (cd "$root" && xgettext --join-existing --output="$out" --its="$(metainfo_rules)" --add-location=file \
    data/app.wrenlight.Wrenlight.metainfo.xml.in)
}

# A catalogue's messages without their places, header or order: what comparing looks at.
messages() {
  msgcat --no-location --no-wrap --sort-output "$1" | sed '1,/^$/d'
}

languages() {
  grep -v '^#' "$po/LINGUAS"
}

case "${1:-}" in
  update)
    extract "$po/wrenlight.pot"
    for language in $(languages); do
      if [ -f "$po/$language.po" ]; then
        msgmerge --quiet --update --backup=none --no-fuzzy-matching "$po/$language.po" \
          "$po/wrenlight.pot"
      else
        msginit --no-translator --locale="$language" --input="$po/wrenlight.pot" \
          --output-file="$po/$language.po"
      fi
    done
    ;;
  check)
    work=$(mktemp -d "${TMPDIR:-/tmp}/wrenlight-po.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    extract "$work/wrenlight.pot"
    diff -u <(messages "$po/wrenlight.pot") <(messages "$work/wrenlight.pot") >"$work/diff" ||
      fail "po/wrenlight.pot is not what the sources give (run scripts/translations.sh update):
$(cat "$work/diff")"
    for language in $(languages); do
      catalogue="$po/$language.po"
      [ -f "$catalogue" ] || fail "LINGUAS names $language, but there is no $catalogue"
      statistics=$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null "$catalogue" 2>&1) ||
        fail "$catalogue is not valid: $statistics"
      case "$statistics" in
        *untranslated* | *fuzzy*) fail "$catalogue is not complete: $statistics" ;;
      esac
      # Every text of the template, and none it no longer has.
      msgcmp "$catalogue" "$po/wrenlight.pot" || fail "$catalogue lacks texts of the template"
      obsolete=$(msgattrib --only-obsolete --no-wrap "$catalogue")
      [ -z "$obsolete" ] || fail "$catalogue keeps texts the program no longer has"
      msgcmp --use-untranslated "$po/wrenlight.pot" "$catalogue" ||
        fail "$catalogue has texts the template does not"
      echo "translations: $language: $statistics"
    done
    ;;
  *)
    fail "usage: scripts/translations.sh update|check"
    ;;
esac
