"""The program as installed: `cmake --install` (or the Debian package) into a prefix.

$WL_E2E_INSTALLED_PREFIX names the prefix the tree was installed into; without it this file
is skipped. The prefix need not be the one the build was configured for: an installed
program finds its web module and its icons from its own folder. The program started is
`<prefix>/bin/wrenlight`, on the test desktop, and what counts is that it runs the way a
desktop meets it (its icon on the bus and drawn in the panel, its menu, a page in the
popover) on the files of that prefix, never on the build's or the source tree's.
"""

import os

import pytest
from gi.repository import GLib

from test_settings import Settings, autostart_entry
from test_wrenlight import wrenlight  # noqa: F401 (the fixture)
from wl_e2e import PYTHON, SOURCE_ROOT, wait_until

PREFIX = os.environ.get("WL_E2E_INSTALLED_PREFIX", "")
if not PREFIX:
    pytestmark = pytest.mark.skip(reason="no installed tree (set WL_E2E_INSTALLED_PREFIX)")
PREFIX = os.path.realpath(PREFIX) if PREFIX else ""
PROGRAM = os.path.join(PREFIX, "bin", "wrenlight")
ICONS = os.path.join(PREFIX, "share", "icons")
# The sizes the application icon is drawn at besides the drawing itself.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# How a desktop whose data folders include the prefix finds the icon a desktop entry names.
LOOKUP_ICON = """
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
theme = Gtk.IconTheme.get_default()
for size in map(int, sys.argv[2:]):
    info = theme.lookup_icon(sys.argv[1], size, Gtk.IconLookupFlags.NO_SVG)
    print(info.get_filename() if info else "")
"""


def mapped_files(pid):
    """The files the process has mapped: the program, its libraries, the modules it loaded."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as f:
        return {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}


def in_source_or_build_tree(paths):
    """Those of `paths` in the source tree or the build: none of an installed program's."""
    build = os.environ.get("WL_E2E_BUILD_DIR")
    roots = [os.path.realpath(SOURCE_ROOT)] + ([os.path.realpath(build)] if build else [])
    return sorted(p for p in paths if any(p == r or p.startswith(r + os.sep) for r in roots))


def test_the_installed_program_runs_on_its_own_files(desktop, wrenlight):
    assert os.access(PROGRAM, os.X_OK), PROGRAM
    home = desktop.url("/page.html")
    app = wrenlight(bookmarks=[], home_page=home, program=PROGRAM)

    # The tray icon and the menu's symbols come from the installed icon theme folders.
    props = app.item.properties()
    assert (props["IconName"], props["IconThemePath"]) == ("wrenlight-status-symbolic", ICONS), props
    assert os.path.isfile(os.path.join(ICONS, "hicolor", "scalable", "apps", props["IconName"] + ".svg"))
    menu = app.menu()
    assert menu.property("IconThemePath") == [ICONS]
    root = menu.root()
    assert [n.text for n in root.children if not n.is_separator][:3] == [
        "Open Browser", "Bookmarks Manager", "No Pinned Bookmarks"], root.outline()

    # A page in the popover: the web module loaded, and it is the installed one.
    app.choose("Open Browser")
    popover = app.popover()
    app.page_shown("installed-home-page", popover)
    desktop.screenshot("installed-popover")
    mapped = mapped_files(app.proc.pid)
    assert os.path.join(PREFIX, "lib", "wrenlight", "wrenlight-web.so") in mapped, sorted(mapped)
    assert PROGRAM in mapped or PROGRAM + " (deleted)" in mapped, sorted(mapped)
    assert in_source_or_build_tree(mapped) == []
    # Opened from the menu, the popover has the keyboard once it is clicked into.
    app.click_into(popover)
    desktop.key("Escape")
    app.wait_closed()

    # "Launch at login" starts the installed program, under the icon its desktop entry names,
    # which a desktop finds in the installed hicolor theme at each size.
    settings = Settings(desktop, app)
    entry = autostart_entry(app)
    settings.click(settings.launch_at_login())
    wait_until(lambda: os.path.exists(entry), 30, "the autostart entry")
    keys = GLib.KeyFile()
    keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
    _, argv = GLib.shell_parse_argv(keys.get_string("Desktop Entry", "Exec"))
    assert argv == [PROGRAM], argv
    icon = keys.get_string("Desktop Entry", "Icon")
    found = desktop.run([PYTHON, "-c", LOOKUP_ICON, icon, *map(str, ICON_SIZES)],
                        env={"XDG_DATA_DIRS": os.path.join(PREFIX, "share") + ":/usr/share"}).stdout.split()
    assert found == [os.path.join(ICONS, "hicolor", f"{size}x{size}", "apps", icon + ".png")
                     for size in ICON_SIZES], found
    settings.click(settings.launch_at_login())
    wait_until(lambda: not os.path.exists(entry), 30, "the autostart entry removed")
    settings.close()
