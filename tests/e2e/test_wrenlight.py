"""The real program on the test desktop, used the way a person and a panel use it.

Each test starts `wrenlight` (found in $WL_E2E_BUILD_DIR/app, default build/ under the
source root) with data, config and cache folders of its own, so that every test starts
from what it writes there itself. The program is reached only as a desktop reaches it:
its tray item and menu on the bus, clicks and keys through the X server, the files it
keeps, and what the fixture server was asked for.
"""

import json
import os
import re
import stat
import subprocess
import time
import urllib.parse
import uuid

import pytest
from gi.repository import GLib

from wl_e2e import HERE, PYTHON, SOURCE_ROOT, ProgramWindow, Rect, wait_until


def _wrenlight_path():
    build = os.environ.get("WL_E2E_BUILD_DIR") or os.path.join(SOURCE_ROOT, "build")
    return os.path.join(build, "app", "wrenlight")


WRENLIGHT = _wrenlight_path()
if not os.access(WRENLIGHT, os.X_OK):
    if os.environ.get("WL_E2E_BUILD_DIR"):
        raise RuntimeError(f"{WRENLIGHT} is not built")
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

# The agent every web view starts with, and that a bookmark without one of its own gets.
DEFAULT_AGENT = ("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                 "(KHTML, like Gecko) Version/18.0 Safari/605.1.15")
CUSTOM_AGENT = "WrenlightE2E/1.0 (bookmark agent)"

# The browser view's toolbar, in pixels from the popover's edges.
TOOLBAR_BAND = 40
TOOLBAR_ROW_Y = 20  # the middle of the address field (8 + 24 / 2)
BUTTON_WIDTH = 26
BUTTON_GAP = 2
# The line the popover draws around its content, outside the content size.
POPOVER_FRAME = 1
EDGE = 8
WEB_MARGIN = 2

# The colour of the selected entry in the panel's menus (the GTK theme's selection).
MENU_SELECTION = "3584e4"
UUID = re.compile(r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")
BOOKMARK_KEYS = {"id", "title", "url", "isPinned", "isAddedToMenuBar", "createdAt", "shouldReloadOnOpen",
                 "isAlwaysOnTop", "prefersDetached", "openInSystemBrowser"}


def walk_panel_menu(desktop, icon, root, path, button=1):
    """Opens an item's menu as a person does, a click on its icon in the panel, and walks to
    the entry at `path` with the keys (Down to it, Right into a submenu); `root` is the menu
    as exported. Returns the rectangles of the menu and of the selected entry."""
    desktop.click(*icon.center, button=button)
    shown = wait_until(desktop.popup_menus, 30, "the panel's menu of the item")
    top = shown[0].geometry
    node = root
    for depth, text in enumerate(path):
        if depth:
            before = {w.id for w in shown}
            desktop.key("Right")
            shown = wait_until(lambda: [w for w in desktop.popup_menus() if w.id not in before], 30,
                               f"the submenu of {path[depth - 1]!r}")
        choices = selectable(node.children)
        index = [c.text for c in choices].index(text)
        # A menu opened by a click has nothing selected: the first Down selects the first
        # entry; a submenu opened with Right starts on its first entry.
        presses = index + (0 if depth else 1)
        if presses:
            desktop.key(*["Down"] * presses)
        node = choices[index]
    level = shown[0].geometry
    selected = wait_until(lambda: desktop.capture("panel-menu", level).find_color(MENU_SELECTION), 30,
                          f"{path[-1]!r} selected in the panel's menu")
    return top, selected


def bookmark(id_, title, url, **fields):
    """A bookmark record as the program stores it: every required key, changed by `fields`."""
    record = {"id": id_, "title": title, "url": url, "isPinned": True, "isAddedToMenuBar": False,
              "createdAt": 788918400.0, "shouldReloadOnOpen": False, "isAlwaysOnTop": True,
              "prefersDetached": False, "openInSystemBrowser": False}
    record.update(fields)
    return record


def toolbar_places(desktop, popover):
    """Where the toolbar's buttons are, found by what is drawn: the icons left of the address
    field (back, forward, home) and right of it (pin, menu bar, star, reload), as the middle
    of each icon in screen coordinates."""
    band = Rect(popover.x + 3, popover.y + 10, popover.width - 6, 22)
    shot = desktop.capture("wrenlight-toolbar", band)
    background = shot.pixel(band.x, band.y)
    # The faintest is the star while it cannot be used, in a popover without the keyboard (drawn
    # as a window in the background is): 15 from the toolbar's colour.
    inked = [any(max(abs(a - b) for a, b in zip(shot.pixel(x, y), background)) > 10
                 for y in range(band.y, band.y + band.height))
             for x in range(band.x, band.x + band.width)]
    runs, start = [], None
    for i, ink in enumerate(inked + [False]):
        if ink and start is None:
            start = i
        elif not ink and start is not None:
            runs.append((band.x + start, band.x + i - 1))
            start = None
    # The address field is the white stretch in the middle (the toolbar itself is not white).
    top = band.y + 2
    white = [x for x in range(band.x, band.x + band.width) if min(shot.pixel(x, top)) >= 252]
    assert white, "no address field in the toolbar"
    left = [r for r in runs if r[1] < white[0] - 1]
    right = [r for r in runs if r[0] > white[-1] + 1]
    assert (len(left), len(right)) == (3, 4), runs
    row = popover.y + TOOLBAR_ROW_Y
    names = ["back", "forward", "home", "pin", "menu bar", "star", "reload"]
    return {name: ((a + b) // 2, row) for name, (a, b) in zip(names, left + right)}


def content_area(popover, frame=POPOVER_FRAME):
    """Where the browser view is in a window: inside the popover's frame (`frame` 0 for a
    detached window)."""
    return Rect(popover.x + frame, popover.y + frame, popover.width - 2 * frame, popover.height - 2 * frame)


def web_area(popover, frame=POPOVER_FRAME):
    content = content_area(popover, frame)
    return Rect(content.x + WEB_MARGIN, content.y + TOOLBAR_BAND, content.width - 2 * WEB_MARGIN,
                content.height - TOOLBAR_BAND - WEB_MARGIN)


def popover_view(desktop, app, popover):
    """The browser view in the popover as a screen reader finds it: the rectangles of what it
    shows (on the screen, [x, y, width, height]) and that of its page."""
    out = desktop.run([PYTHON, os.path.join(HERE, "accessibility_tree.py"), str(app.proc.pid)], timeout=30).stdout
    windows = []
    for node in json.loads(out):
        if node["depth"] == 0:
            windows.append([])
        windows[-1].append(node)
    where = [popover.x, popover.y, popover.width, popover.height]
    shown = [w for w in windows if w[0]["showing"] and w[0]["rect"] == where]
    assert len(shown) == 1, (popover, [w[0] for w in windows])
    rects = [n["rect"] for n in shown[0] if n["showing"]]
    pages = [n["rect"] for n in shown[0] if n["showing"] and n["role"] == "document web"]
    return rects, (pages[0] if len(pages) == 1 else None)


def selectable(entries):
    return [e for e in entries if not e.is_separator and e.enabled and e.visible]


class Wrenlight:
    """One run of the program, with folders of its own, and its tray icon in the panel."""

    def __init__(self, desktop, folder, bookmarks=None, home_page=None, prepare=None,
                 download_folder=None, settings_text=None, program=WRENLIGHT, arguments=(), env=None):
        self.desktop = desktop
        self.data_home = os.path.join(folder, "data")
        self.config_home = os.path.join(folder, "config")
        cache_home = os.path.join(folder, "cache")
        for path in (self.data_home, self.config_home, cache_home):
            os.makedirs(path)
        self.bookmarks_file = os.path.join(self.data_home, "Wrenlight", "bookmarks.json")
        if bookmarks is not None:
            os.makedirs(os.path.dirname(self.bookmarks_file))
            with open(self.bookmarks_file, "w", encoding="utf-8") as f:
                json.dump({"bookmarks": bookmarks}, f)
        if home_page is not None:
            settings_text = f"[Defaults]\nHomePageURL={home_page}\n"
        if settings_text is not None:
            os.makedirs(os.path.join(self.config_home, "Wrenlight"))
            with open(os.path.join(self.config_home, "Wrenlight", "settings.ini"), "w", encoding="utf-8") as f:
                f.write(settings_text)
        if prepare is not None:
            os.makedirs(os.path.dirname(self.bookmarks_file), exist_ok=True)
            prepare(self.bookmarks_file)
        self.log_file = os.path.join(desktop.env["WL_E2E_LOGS"], "wrenlight.log")
        if download_folder is not None:
            # What xdg-user-dirs writes; GLib reads it for the user's download folder.
            with open(os.path.join(self.config_home, "user-dirs.dirs"), "w", encoding="utf-8") as f:
                f.write(f'XDG_DOWNLOAD_DIR="{download_folder}"\n')

        self.panel = wait_until(self._panel, 30, "the panel's window")
        # The panel as it is without the program: the icon is what changes in it.
        empty_panel = wait_until(lambda: self._settled_capture("wrenlight-panel-before", self.panel), 30,
                                 "the panel to settle")
        self.proc = desktop.spawn([program, *arguments], name="wrenlight",
                                  env={"XDG_DATA_HOME": self.data_home, "XDG_CONFIG_HOME": self.config_home,
                                       "XDG_CACHE_HOME": cache_home, **(env or {})})
        self.item = desktop.wait_for_item("wrenlight", timeout=30)
        self.icon = wait_until(lambda: self._icon_drawn(empty_panel), 30, "the program's icon in the panel")

    def _panel(self):
        # Windows that go while the X server is asked about them (the last run's, the panel's
        # own as it lays its tray out again) can make one listing come back short or fail.
        try:
            return self.desktop.panel_rect()
        except (ValueError, subprocess.CalledProcessError):
            return None

    def _settled_capture(self, name, region):
        first = self.desktop.capture(name, region)
        time.sleep(0.2)
        second = self.desktop.capture(name, region)
        return second if first.rgb == second.rgb else None

    def _icon_drawn(self, empty_panel):
        # Bookmarks flagged for the menu bar have icons of their own, which may appear at any
        # time (each once its picture is known). The panel keeps items in the order it first
        # met them, each new one to the left, and meets the program's own first on every
        # fresh desktop: so the program's icon is the rightmost one.
        shown = self._settled_capture("wrenlight-panel-with-icon", self.panel)
        icons = shown and empty_panel.diff_boxes(shown)
        return icons[-1] if icons else None

    # --- the menu

    def menu(self):
        return self.item.menu()

    def entry(self, *path):
        """The menu entry reached by the titles in `path`, one per level."""
        node = self.menu().root()
        for text in path:
            node = next((c for c in node.children if c.text == text), None)
            assert node is not None, f"no entry {path} in\n{self.menu().root().outline()}"
        return node

    def choose(self, *path):
        """Chooses an entry as a panel does when its menu was opened from the icon and the
        entry picked: the pointer rests on the icon and "clicked" arrives over dbusmenu."""
        self.desktop.move_pointer(*self.icon.center)
        self.menu().event(self.entry(*path).id, "clicked")

    def highlight_in_panel_menu(self, *path):
        """Opens the item's menu with a click on the icon and walks to the entry with the keys
        (Down to it, Right into a submenu). Returns the rectangle of the selected entry."""
        return walk_panel_menu(self.desktop, self.icon, self.menu().root(), path)[1]

    # --- the popover

    def windows(self):
        return [w for w in self.desktop.find_windows(pid=self.proc.pid) if w.geometry.width > 50]

    def popover(self, timeout=20):
        return wait_until(self.windows, timeout, "the popover")[0].geometry

    def wait_closed(self, timeout=30):
        wait_until(lambda: not self.windows(), timeout, "the popover to close")

    def page_shown(self, name, popover, unlike=None, still=True, timeout=20, frame=POPOVER_FRAME):
        """A capture of the popover's web area once the page in it has been drawn: something
        dark on it (text), unchanged for a moment unless the page moves (`still` false), and,
        with `unlike`, different from that capture. `frame` 0 for a detached window."""
        area = web_area(popover, frame)

        def drawn():
            shot = self._settled_capture(name, area) if still else self.desktop.capture(name, area)
            if shot is None or min(shot.rgb) > 80:
                return None
            if unlike is not None and shot.rgb == unlike.rgb:
                return None
            return shot

        return wait_until(drawn, timeout, "a page drawn in the popover")

    def click_into(self, popover):
        """Gives the popover the keyboard as a person does, with a click into it: on the toolbar
        between the left resize strip and the first button, where nothing is. Shown from the
        menu, it has none (and the theme draws its toolbar faded, as in a window in the
        background)."""
        area = content_area(popover)
        self.desktop.click(area.x + EDGE - 2, area.y + TOOLBAR_ROW_Y)

        def keyed():
            active = self.desktop.active_window()
            return any(w.id == active and w.geometry == popover for w in self.windows())

        wait_until(keyed, 30, "the popover to have the keyboard")

    def read_bookmarks(self):
        with open(self.bookmarks_file, encoding="utf-8") as f:
            return json.load(f)["bookmarks"]

    # --- ending

    def quit_through_menu(self):
        try:
            # "Quit" ends the menu, in whatever language it is shown.
            menu = self.menu()
            menu.event(menu.root().children[-1].id, "clicked")
        except GLib.Error as e:
            # The process may be gone before the answer to the click is passed on.
            if "NoReply" not in str(e):
                raise

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.desktop.stop(self.proc)
            raise AssertionError("wrenlight did not exit; see wrenlight.log in the desktop's logs")


@pytest.fixture
def wrenlight(desktop, tmp_path):
    """Starts the program with fresh folders (and the given bookmarks, home page and download
    folder); after the test, quits it through its menu if it still runs, and expects a clean
    exit."""
    runs = []

    def start(bookmarks=None, home_page=None, **options):
        run = Wrenlight(desktop, str(tmp_path / f"run{len(runs)}"), bookmarks, home_page, **options)
        runs.append(run)
        return run

    yield start
    for run in runs:
        if run.proc.poll() is None:
            run.quit_through_menu()
        assert run.wait_exit() == 0, "wrenlight failed; see wrenlight.log in the desktop's logs"
    # The bookmarks' own items leave with the program's: once every run has ended, as a later
    # run (a restart) still shows its items while an earlier one is looked at.
    wait_until(lambda: not [i for i in desktop.items_by_id() if i.startswith("wrenlight")], 10,
               "the program's tray items to leave")


def assert_hangs_below_icon(desktop, popover, icon, panel, size=(600, 700)):
    """`size` is the content's: the popover's frame lies around it."""
    screen_width, screen_height = desktop.screen_size()
    panel_bottom = panel.y + panel.height
    assert panel_bottom - 1 <= popover.y <= panel_bottom + 4, (popover, panel)
    assert popover.x <= icon.center[0] < popover.x + popover.width, (popover, icon)
    # Centred on the icon unless that would leave the screen.
    centred = abs(popover.x + popover.width // 2 - icon.center[0]) <= 2
    assert centred or popover.x + popover.width == screen_width, (popover, icon)
    assert popover.inside(Rect(0, 0, screen_width, screen_height)), popover
    assert (popover.width, popover.height) == (size[0] + 2 * POPOVER_FRAME, size[1] + 2 * POPOVER_FRAME), popover


# ---------------------------------------------------------------- first start


def test_first_start_writes_the_default_bookmarks_and_serves_the_menu(desktop, wrenlight):
    app = wrenlight()
    props = app.item.properties()
    assert {k: props[k] for k in ("Id", "ItemIsMenu", "Status", "Category")} == {
        "Id": "wrenlight", "ItemIsMenu": True, "Status": "Active", "Category": "ApplicationStatus"}
    assert app.icon.inside(app.panel) and app.icon.width <= app.panel.height, app.icon

    # Each default bookmark flagged for the menu bar has an item of its own, with its title, and
    # a picture once the site's icon (or else its letter) is in.
    stored = app.read_bookmarks()
    flagged = {"wrenlight-" + b["id"]: b["title"] for b in stored if b["isAddedToMenuBar"]}

    def bookmark_items():
        items = desktop.items_by_id()
        return {i: items[i] for i in flagged} if flagged.keys() <= items.keys() else None

    items = wait_until(bookmark_items, 20, "the bookmarks' items on the watcher")
    assert {i: item.properties()["ToolTip"][2] for i, item in items.items()} == flagged
    # The site's icon is asked for over the network, which may take its time to fail.
    for i, item in items.items():
        wait_until(lambda: item.properties()["IconPixmap"], 70, f"a picture on {flagged[i]}'s item")

    assert [(b["title"], b["isPinned"], b["isAddedToMenuBar"]) for b in stored] == [
        ("Google Translate", True, False), ("Youtube", True, True), ("ChatGPT", True, True),
        ("Slack", True, True), ("Wrenlight", True, False)]
    for record in stored:
        assert BOOKMARK_KEYS <= record.keys(), record
        assert UUID.fullmatch(record["id"]), record
        assert record["url"].startswith("https://"), record
    assert len({b["id"] for b in stored}) == len(stored)

    root = app.menu().root()
    shown = [("----" if n.is_separator else n.text, n.enabled, n.shortcut, n.children_display)
             for n in root.children]
    pinned = [(b["title"], True, [], "submenu") for b in stored]
    assert shown == [
        ("Open Browser", True, [["Control", "b"]], ""),
        ("Bookmarks Manager", True, [["Control", "m"]], ""),
        ("----", True, [], ""),
        ("Pinned Quick Access:", False, [], ""),
        *pinned,
        ("----", True, [], ""),
        ("Settings...", True, [["Control", "comma"]], ""),
        ("About", True, [], ""),
        ("----", True, [], ""),
        ("Quit", True, [["Control", "q"]], ""),
    ], root.outline()
    for record in stored:
        submenu = root.find(record["title"]).children
        assert [("----" if n.is_separator else n.text, n.enabled) for n in submenu] == [
            (record["title"], True), ("----", True), ("Open in System Browser", True)], root.outline()


def test_every_flagged_bookmark_shows_in_the_panel_and_its_menu_removes_only_it(desktop, wrenlight):
    """Items that come up together all reach the panel, each with its own picture, even when
    the panel has never met them (it files every new item's Id, and several at once used to
    make it drop some); "Remove from Menubar" in one item's own menu takes that item away,
    and only that one."""
    colours = {"red": "e0201c", "green": "1ca830", "violet": "8a2be2"}
    # Ids the panel has not met on this desktop, as a first start's are; an imported file's
    # may hold any text, which the item's Id carries escaped.
    ids = {name: str(uuid.uuid4()).upper() for name in colours}
    ids["violet"] += " odd/id"
    shown_ids = {name: "wrenlight-" + i.replace(" odd/id", "_20odd_2Fid") for name, i in ids.items()}
    marks = [bookmark(ids[name], f"Tray {name.title()}", desktop.url("/page.html"), isAddedToMenuBar=True,
                      iconURL=desktop.url(f"/icon.png?rgb={rgb}")) for name, rgb in colours.items()]
    app = wrenlight(bookmarks=marks)
    titles = {shown_ids[name]: b["title"] for name, b in zip(colours, marks)}

    def ours():
        return {i: item for i, item in desktop.items_by_id().items() if i.startswith("wrenlight-")}

    items = wait_until(lambda: ours() if ours().keys() == titles.keys() else None, 30,
                       "the three bookmarks' items on the watcher")
    assert {i: item.properties()["ToolTip"][2] for i, item in items.items()} == titles

    def panel_shows(wanted, gone=()):
        shot = app._settled_capture("wrenlight-panel-bookmarks", app.panel)
        if shot is None:
            return None
        if all(shot.find_color(colours[n]) for n in wanted) and not any(shot.find_color(colours[n]) for n in gone):
            return shot
        return None

    wait_until(lambda: panel_shows(colours), 30, "every bookmark's icon in the panel")

    # The choice arrives over dbusmenu, as a panel sends it; its answer still comes back though
    # the item goes.
    items[shown_ids["red"]].menu().click("Remove from Menubar")
    desktop.wait_for_no_item(shown_ids["red"])
    wait_until(lambda: panel_shows(["green", "violet"], gone=["red"]), 30, "the red icon gone, the others kept")
    assert ours().keys() == {shown_ids["green"], shown_ids["violet"]}
    flagged = wait_until(lambda: [b["id"] for b in app.read_bookmarks() if b["isAddedToMenuBar"]] == [
        ids["green"], ids["violet"]], 30, "the flag cleared in the file")
    assert flagged and [b["id"] for b in app.read_bookmarks()] == [ids[n] for n in colours]


# ---------------------------------------------------------------- opening pages in the popover


def _fifo(path):
    os.mkfifo(path)


def _symlink_to_fifo(path):
    os.mkfifo(path + ".pipe")
    os.symlink(path + ".pipe", path)


def _symlink_to_dev_zero(path):
    os.symlink("/dev/zero", path)


@pytest.mark.parametrize("make, reason", [
    (_fifo, "is a named pipe"),
    (_symlink_to_fifo, "is a named pipe"),
    (_symlink_to_dev_zero, "is a character device"),
], ids=["fifo", "symlink-to-fifo", "symlink-to-dev-zero"])
def test_a_special_file_in_place_of_the_bookmarks_is_set_aside_and_the_program_starts(
        desktop, wrenlight, make, reason):
    # Nothing ever writes into the pipe: a program that opened it blocking would never show its
    # icon, and one that read /dev/zero would fill its memory until it died.
    made = {}

    def prepare(path):
        make(path)
        made["kind"] = stat.S_IFMT(os.lstat(path).st_mode)

    app = wrenlight(prepare=prepare)
    app.entry("Quit")  # the menu is served
    folder = os.path.dirname(app.bookmarks_file)
    aside = [n for n in os.listdir(folder) if n.startswith("bookmarks.json.unreadable-")]
    assert len(aside) == 1, os.listdir(folder)
    aside = os.path.join(folder, aside[0])
    # Set aside as it was (a link stays a link, a pipe a pipe); the defaults are in memory only.
    assert stat.S_IFMT(os.lstat(aside).st_mode) == made["kind"]
    assert not os.path.lexists(app.bookmarks_file)
    with open(app.log_file, encoding="utf-8", errors="replace") as f:
        lines = [line for line in f if "Set aside unreadable bookmarks file as " + aside in line]
    assert lines and reason in lines[-1], lines


@pytest.mark.parametrize("how", ["mouse in the panel's menu", "clicked over dbusmenu, pointer elsewhere"])
def test_pinned_bookmark_opens_below_the_icon_with_its_agent(desktop, wrenlight, how):
    address = desktop.url("/ua.html")
    app = wrenlight(bookmarks=[bookmark("agent-check", "Agent Check", address, userAgent=CUSTOM_AGENT)])
    desktop.reset_fixture()
    if how.startswith("mouse"):
        # The whole way with the pointer: the entry is clicked where it is, far from the icon.
        desktop.click(*app.highlight_in_panel_menu("Agent Check", "Agent Check").center)
    else:
        # The panel opened the menu from the icon; the choice arrives after the pointer moved on.
        app.highlight_in_panel_menu("Agent Check")
        desktop.key("Escape")
        wait_until(lambda: not desktop.popup_menus(), 30, "the panel's menu to close")
        desktop.move_pointer(300, 600)
        app.menu().event(app.entry("Agent Check", "Agent Check").id, "clicked")

    popover = app.popover()
    app.page_shown("wrenlight-agent-page", popover)
    desktop.screenshot("wrenlight-popover-agent-" + how.split()[0])
    assert_hangs_below_icon(desktop, popover, app.icon, app.panel)
    assert [r["user_agent"] for r in desktop.requests_for("/ua.html")] == [CUSTOM_AGENT]


def test_open_browser_shows_the_home_page(desktop, wrenlight):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[], home_page=desktop.url("/page.html"))
    # Nothing loads before the browser is asked for.
    assert desktop.requests_for("/page.html") == []
    app.choose("Open Browser")
    popover = app.popover()
    app.page_shown("wrenlight-home-page", popover)
    desktop.screenshot("wrenlight-popover-home-page")
    assert_hangs_below_icon(desktop, popover, app.icon, app.panel)
    assert [r["user_agent"] for r in desktop.requests_for("/page.html")] == [DEFAULT_AGENT]


def test_toolbar_buttons_are_26_wide_2_apart_and_8_from_the_edges(desktop, wrenlight):
    app = wrenlight(bookmarks=[])
    app.choose("Open Browser")
    popover = app.popover()
    places = toolbar_places(desktop, popover)
    pitch = BUTTON_WIDTH + BUTTON_GAP
    first = EDGE + BUTTON_WIDTH // 2
    # The popover draws a 1-px frame around its content; the view starts within it.
    left, right = popover.x + POPOVER_FRAME, popover.x + popover.width - POPOVER_FRAME
    want = {name: left + first + i * pitch for i, name in enumerate(["back", "forward", "home"])}
    want.update({name: right - first - i * pitch
                 for i, name in enumerate(["reload", "star", "menu bar", "pin"])})
    desktop.screenshot("wrenlight-popover-toolbar")
    # Icon centres are found from the drawn glyphs, to a pixel.
    assert all(abs(places[name][0] - x) <= 1 for name, x in want.items()), (places, want)


def test_typed_address_loads_and_back_and_forward_go_through_the_history(desktop, wrenlight):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[], home_page=desktop.url("/page.html"))
    app.choose("Open Browser")
    popover = app.popover()
    home = app.page_shown("wrenlight-history-home", popover)

    desktop.click(popover.x + popover.width // 2, popover.y + TOOLBAR_ROW_Y)  # the address field
    desktop.key("ctrl+a")
    desktop.type_text(desktop.url("/second.html"))
    desktop.key("Return")
    wait_until(lambda: desktop.requests_for("/second.html"), 30, "the typed address to be asked for")
    second = app.page_shown("wrenlight-history-second", popover, unlike=home)
    desktop.screenshot("wrenlight-popover-typed-address")

    # The pages come back from the history, so compare what is drawn; only the heading is
    # compared, as links the user has visited change colour.
    area = web_area(popover)
    heading = Rect(area.x, area.y, area.width, 75)

    def shows(reference):
        want = reference.rgb[:3 * heading.width * heading.height]
        return lambda: desktop.capture("wrenlight-history-heading", heading).rgb == want

    assert not shows(home)(), "the second page looks like the first"
    buttons = toolbar_places(desktop, popover)
    desktop.click(*buttons["back"])
    wait_until(shows(home), 30, "back to show the first page again")
    desktop.click(*buttons["forward"])
    wait_until(shows(second), 30, "forward to show the second page again")
    desktop.screenshot("wrenlight-popover-after-forward")
    assert len(desktop.requests_for("/second.html")) >= 1 and len(desktop.requests_for("/page.html")) >= 1


def test_outside_click_closes_the_popover_and_silences_it_and_reopening_keeps_the_page(desktop, wrenlight):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[bookmark("media", "Media", desktop.url("/media.html"))])
    elements = [("main", "audio"), ("child", "audio")]
    if desktop.env.get("WL_E2E_MEDIA_VIDEO"):
        elements.append(("main", "video"))

    app.choose("Media", "Media")
    popover = app.popover()
    for frame, element in elements:
        desktop.wait_for_media(frame, element, "playing", timeout=30)
    app.page_shown("wrenlight-media-page", popover, still=False, timeout=30)
    desktop.screenshot("wrenlight-popover-media-playing")
    loads = len(desktop.requests_for("/media.html"))

    clicked_at = time.time()
    desktop.click(300, 600)  # on the empty desktop, away from the popover and the panel
    app.wait_closed()
    for frame, element in elements:
        desktop.wait_for_media(frame, element, "paused", fresh_after=clicked_at)

    reopened_at = time.time()
    app.choose("Media", "Media")
    assert app.popover() == popover
    # The page is the same one, still there and still paused: it goes on reporting, and it
    # was not asked for again.
    desktop.wait_for_media("main", "audio", "paused", fresh_after=reopened_at + 1)
    app.page_shown("wrenlight-media-reopened", popover)
    desktop.screenshot("wrenlight-popover-media-reopened")
    assert len(desktop.requests_for("/media.html")) == loads
    for frame, element in elements:
        assert desktop.media_report(frame)[element] == "paused", (frame, element)


def test_open_browser_while_it_is_shown_leaves_the_popover_and_its_view_as_they_are(desktop, wrenlight):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[], home_page=desktop.url("/page.html"))
    app.choose("Open Browser")
    popover = app.popover()
    app.page_shown("wrenlight-again-page", popover)
    assert_hangs_below_icon(desktop, popover, app.icon, app.panel)
    view = wait_until(lambda: (lambda v: v[1] and v)(popover_view(desktop, app, popover)), 30,
                      "the page in the popover's accessible tree")
    heading = Rect(*view[1][:2], view[1][2], 75)
    want = desktop.capture("wrenlight-again-heading", heading).rgb

    for _ in range(2):
        app.choose("Open Browser")
        app.menu().root()  # the menu answers from the loop that handled the choice
        time.sleep(1)  # room for a change that must not come
        assert app.popover() == popover
        assert popover_view(desktop, app, popover) == view
        assert desktop.capture("wrenlight-again-heading", heading).rgb == want
    desktop.screenshot("wrenlight-popover-opened-again")
    # The home page was there: it was not asked for again.
    assert len(desktop.requests_for("/page.html")) == 1


@pytest.mark.parametrize("size", [(600, 700), (480, 360)], ids=["600x700", "480x360"])
def test_the_view_in_the_popover_has_the_bookmarks_size_inside_the_frame(desktop, wrenlight, size):
    width, height = size
    app = wrenlight(bookmarks=[bookmark("sized", "Sized", desktop.url("/page.html"),
                                        preferredWidth=width, preferredHeight=height)])
    app.choose("Sized", "Sized")
    popover = app.popover()
    app.page_shown("wrenlight-sized-page", popover)
    desktop.screenshot(f"wrenlight-popover-sized-{width}x{height}")
    # The window is the frame around the content, and still hangs centred below the icon.
    assert_hangs_below_icon(desktop, popover, app.icon, app.panel, size=size)
    content = content_area(popover)
    assert (content.width, content.height) == size, popover
    rects, page = wait_until(lambda: (lambda v: v[1] and v)(popover_view(desktop, app, popover)), 30,
                             "the page in the popover's accessible tree")
    # The view fills the room inside the frame; its page lies below the toolbar band, 2 in from
    # the view's other edges.
    assert [content.x, content.y, width, height] in rects, (content, rects)
    assert page == [content.x + WEB_MARGIN, content.y + TOOLBAR_BAND, width - 2 * WEB_MARGIN,
                    height - TOOLBAR_BAND - WEB_MARGIN], (page, content)


@pytest.mark.parametrize("path", [("Open Browser",), ("Pinned Page", "Pinned Page")],
                         ids=["open-browser", "pinned-bookmark"])
def test_a_popover_opened_from_the_menu_leaves_the_keyboard_where_it_was_until_clicked_into(
        desktop, wrenlight, path):
    address = desktop.url("/page.html")
    app = wrenlight(bookmarks=[bookmark("pinned", "Pinned Page", address)], home_page=address)
    manager = ProgramWindow(desktop, app.proc.pid, "Bookmarks Manager")
    app.choose("Bookmarks Manager")
    window = manager.wait_window()

    app.choose(*path)
    others = wait_until(lambda: [w for w in app.windows() if w.id != window.id], 30, "the popover")
    assert len(others) == 1, others
    shown = others[0]
    app.page_shown("wrenlight-unkeyed-page", shown.geometry)
    time.sleep(1)  # room for the focus to move, which it must not
    assert desktop.active_window() == window.id
    # Typing still reaches the window that had the keyboard.
    desktop.type_text("pinned")
    wait_until(lambda: manager.node(role="text", name="Search bookmarks")["text"] == "pinned", 30,
               "the typed text in the manager's search field")
    desktop.screenshot("wrenlight-popover-unkeyed-" + path[0].split()[0].lower())

    # A click into the popover gives it the keyboard; with it, Escape closes the popover.
    app.click_into(shown.geometry)
    desktop.key("Escape")
    wait_until(lambda: [w.id for w in app.windows()] == [window.id], 30, "the popover to close")


@pytest.mark.parametrize("target, opens", [
    ("/second.html", True),
    ("file:///etc/passwd", False),
    ("file:///", False),
], ids=["web-page", "local-file", "local-folder"])
def test_a_page_asking_for_a_new_window_opens_only_web_addresses_in_place(desktop, wrenlight, target, opens):
    """A click in the page calls window.open; a web address opens in the same view, a local
    file or folder stays out of reach. Which page the view is on is read back through the pin
    button, which stores a bookmark for exactly the page shown."""
    address = desktop.url("/open-window.html?to=" + urllib.parse.quote(target, safe=""))
    app = wrenlight(bookmarks=[], home_page=address)
    app.choose("Open Browser")
    popover = app.popover()
    before = app.page_shown("wrenlight-open-window-page", popover)
    area = web_area(popover)
    desktop.click(area.x + area.width // 2, area.y + area.height // 2)
    if opens:
        app.page_shown("wrenlight-opened-window-page", popover, unlike=before)
    else:
        # Room for a load that should not happen to show itself.
        time.sleep(3)
    desktop.click(*toolbar_places(desktop, popover)["pin"])
    stored = wait_until(lambda: os.path.exists(app.bookmarks_file) and app.read_bookmarks(), 30,
                        "a bookmark in the file")
    assert [b["url"] for b in stored] == [desktop.url("/second.html") if opens else address]


def test_a_form_posted_into_a_new_window_arrives_with_its_body(desktop, wrenlight):
    """A click posts a form with target _blank; the view loads the page's own request, so
    the server gets the post with its body, and the page shown is its answer. The page shown
    is read back through the pin button, whose bookmark takes the page's title."""
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[], home_page=desktop.url("/post-window.html"))
    app.choose("Open Browser")
    popover = app.popover()
    before = app.page_shown("wrenlight-post-window-page", popover)
    area = web_area(popover)
    desktop.click(area.x + area.width // 2, area.y + area.height // 2)
    posts = wait_until(lambda: desktop.requests_for("/echo"), 30, "the form to reach the server")
    app.page_shown("wrenlight-posted-window-page", popover, unlike=before, timeout=30)
    desktop.screenshot("wrenlight-posted-window-page")
    assert [(r.get("method"), r.get("body")) for r in posts] == [("POST", "note=posted+into+a+new+window")]
    desktop.click(*toolbar_places(desktop, popover)["pin"])
    stored = wait_until(lambda: os.path.exists(app.bookmarks_file) and app.read_bookmarks(), 30,
                        "a bookmark in the file")
    assert [(b["title"], b["url"]) for b in stored] == [
        ("POST note=posted+into+a+new+window", desktop.url("/echo"))]
    # Only the one request: the address was not fetched again on its own.
    assert len(desktop.requests_for("/echo")) == 1


def test_bookmarks_opened_in_turn_each_show_their_own_kept_page(desktop, wrenlight):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[bookmark("first", "First", desktop.url("/page.html")),
                               bookmark("second", "Second", desktop.url("/second.html"))])

    def close_with_escape():
        # Opened from the menu, the popover has the keyboard only once it is clicked into.
        app.click_into(popover)
        wait_until(lambda: desktop.key("Escape") or not app.windows(), 20, "Escape to close the popover",
                   interval=1.0)

    app.choose("First", "First")
    popover = app.popover()
    first = app.page_shown("wrenlight-turn-first", popover)
    close_with_escape()
    app.choose("Second", "Second")
    assert app.popover() == popover
    app.page_shown("wrenlight-turn-second", popover, unlike=first)
    close_with_escape()

    # Only the heading is compared: the rest of the page may differ by a focus ring.
    area = web_area(popover)
    heading = Rect(area.x, area.y, area.width, 75)
    want = first.rgb[:3 * heading.width * heading.height]
    app.choose("First", "First")
    assert app.popover() == popover
    wait_until(lambda: desktop.capture("wrenlight-turn-first-again", heading).rgb == want, 20,
               "the first page in the popover again")
    desktop.screenshot("wrenlight-popover-first-again")
    # Both pages were kept: neither was asked for again.
    assert [len(desktop.requests_for(path)) for path in ("/page.html", "/second.html")] == [1, 1]


def test_a_kept_page_is_hidden_to_itself_while_another_is_shown_and_while_the_popover_is_closed(
        desktop, wrenlight):
    # The engine throttles the timers of a page it knows is hidden; the page knows it as its
    # document.visibilityState, which the ticker page reports at every change.
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[bookmark("first", "First", desktop.url("/ticker.html?frame=first")),
                               bookmark("second", "Second", desktop.other_url("/ticker.html?frame=second"))])

    def visibility(frame):
        return (desktop.media_report(frame) or {}).get("visibility")

    def wait_visibility(**wanted):
        wait_until(lambda: all(visibility(frame) == state for frame, state in wanted.items()), 30,
                   f"the pages to be {wanted}")

    app.choose("First", "First")
    app.popover()
    wait_visibility(first="visible")
    desktop.click(300, 600)  # on the empty desktop, away from the popover and the panel
    app.wait_closed()
    wait_visibility(first="hidden")

    app.choose("Second", "Second")
    app.popover()
    wait_visibility(first="hidden", second="visible")
    desktop.click(300, 600)
    app.wait_closed()
    wait_visibility(first="hidden", second="hidden")

    app.choose("First", "First")
    app.popover()
    wait_visibility(first="visible", second="hidden")
    # Both pages were kept, and the first went hidden and came back only as it was shown (it
    # may have loaded before its view was on screen).
    assert len(desktop.requests_for("/ticker.html")) == 2
    states = [r["visibility"] for r in desktop.fixture_state()["history"]["first"]]
    assert states[states.index("visible"):] == ["visible", "hidden", "visible"], states


@pytest.mark.parametrize("path, title", [
    ("/page.html", "Wrenlight Fixture Page"),
    ("/empty-title.html", ""),
    ("/untitled.html", None),
], ids=["titled", "empty-title", "no-title-element"])
def test_star_button_names_the_bookmark_after_the_page_title_even_an_empty_one(desktop, wrenlight, path, title):
    """The star stores the page's title as the page has it, an empty one included, and the
    address only for a page without a title element; the alert says what was saved."""
    address = desktop.url(path)
    saved = address if title is None else title
    app = wrenlight(bookmarks=[], home_page=address)
    app.choose("Open Browser")
    popover = app.popover()
    app.page_shown(f"wrenlight-star-{path.strip('/')}", popover)
    desktop.click(*toolbar_places(desktop, popover)["star"])
    alert = ProgramWindow(desktop, app.proc.pid, "Bookmark Added")
    texts = alert.message("Bookmark Added")
    desktop.screenshot(f"wrenlight-star-alert-{path.strip('/')}")
    assert texts == ["Bookmark Added", f"Saved: {saved}"], texts
    stored = wait_until(lambda: os.path.exists(app.bookmarks_file) and app.read_bookmarks(), 30,
                        "a bookmark in the file")
    assert [(b["title"], b["url"]) for b in stored] == [(saved, address)]
    ok = next(n for n in alert.tree() if n["role"] == "push button" and n["name"] == "OK" and n["showing"])
    alert.click(ok)
    wait_until(lambda: not alert.alerts(), 30, "the alert to close")


def test_pin_button_adds_a_pinned_bookmark_that_the_menu_lists(desktop, wrenlight):
    address = desktop.url("/page.html")
    app = wrenlight(bookmarks=[], home_page=address)
    assert [n.text for n in app.menu().root().children if not n.is_separator][2] == "No Pinned Bookmarks"
    app.choose("Open Browser")
    popover = app.popover()
    app.page_shown("wrenlight-pin-page", popover)
    pin = toolbar_places(desktop, popover)["pin"]
    button = Rect(pin[0] - BUTTON_WIDTH // 2, popover.y + 8, BUTTON_WIDTH, 24)
    unpinned = desktop.capture("wrenlight-pin-before", button)

    desktop.click(*pin)
    stored = wait_until(lambda: os.path.exists(app.bookmarks_file) and app.read_bookmarks(), 30,
                        "a bookmark in the file")
    assert len(stored) == 1, stored
    made = stored[0]
    assert BOOKMARK_KEYS <= made.keys() and UUID.fullmatch(made["id"]), made
    assert {k: made[k] for k in BOOKMARK_KEYS - {"id", "createdAt"}} == {
        "title": "Wrenlight Fixture Page", "url": address, "isPinned": True, "isAddedToMenuBar": False,
        "shouldReloadOnOpen": False, "isAlwaysOnTop": True, "prefersDetached": False,
        "openInSystemBrowser": False}
    assert isinstance(made["createdAt"], (int, float)) and "userAgent" not in made, made
    # The button shows that the page is pinned now.
    wait_until(lambda: desktop.capture("wrenlight-pin-after", button).diff_bbox(unpinned), 30,
               "the pin button to change")
    desktop.screenshot("wrenlight-popover-pinned")

    def listed():
        root = app.menu().root()
        return [("----" if n.is_separator else n.text, n.enabled) for n in root.children][2:6]

    wait_until(lambda: listed() == [("----", True), ("Pinned Quick Access:", False),
                                    ("Wrenlight Fixture Page", True), ("----", True)], 10,
               "the pinned page in the menu")
    assert [n.text for n in app.entry("Wrenlight Fixture Page").children] == [
        "Wrenlight Fixture Page", "", "Open in System Browser"]


# ---------------------------------------------------------------- quitting


def test_quit_in_the_panel_menu_ends_the_program(desktop, wrenlight):
    app = wrenlight(bookmarks=[])
    app.highlight_in_panel_menu("Quit")
    desktop.key("Return")
    assert app.wait_exit() == 0
    desktop.wait_for_no_item("wrenlight")
