"""The bookmarks' own tray items, on the real panel: what each one is called and shows, what a
click on it opens, its context menu as the panel serves it, and what survives a restart of
the panel.

The program is driven the way a desktop drives it: the items and their menus on the bus,
clicks with xdotool on the icons the panel draws, the bookmarks file it keeps. The test
desktop gives it no way to the internet (every request for another host ends at the fixture
server, which refuses it and logs it), so the site icons of bookmarks without an icon of
their own are never found, as on a machine without a network.
"""

import os
import re
import time

import pytest
from gi.repository import Gio, GLib

import test_wrenlight as program
from test_wrenlight import (CUSTOM_AGENT, DEFAULT_AGENT, WRENLIGHT,  # noqa: F401 (the fixture)
                            assert_hangs_below_icon, bookmark, selectable, toolbar_places, walk_panel_menu, wrenlight)
from wl_e2e import WATCHER, WATCHER_PATH, Rect, icon_pictures, pixel_box, wait_until

pytestmark = getattr(program, "pytestmark", [])

# The "Browser Agent" and "Icon Size" rows of an item's menu and what each stores (None: the
# key is left out of the record).
AGENT_ROWS = {
    "System Default (18.0)": None,
    "Safari 17.5": "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                   "Version/17.5 Safari/605.1.15",
    "Chrome": "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/131.0.0.0 Safari/537.36",
    "Firefox": "Mozilla/5.0 (Macintosh; Intel Mac OS X 10.15; rv:133.0) Gecko/20100101 Firefox/133.0",
    "iPad": "Mozilla/5.0 (iPad; CPU OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
            "Version/17.5 Mobile/15E148 Safari/604.1",
    "iPhone": "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
              "Version/17.5 Mobile/15E148 Safari/604.1",
}
SIZE_ROWS = {"Small": 13, "Medium": 15, "Large": 18, "Extra Large": 22}
# What an item takes when the bookmark sets no size: a downloaded picture's edge, and the size
# the menu counts as current.
DOWNLOADED_EDGE = 16
ASSUMED_SIZE = 15

# Colours of downloaded icons, none of them in the other icons (the apple emoji is red and
# green, the panel and the symbols grey).
BLUE = "2050e0"
VIOLET = "8a2be2"
TEAL = "10a0a0"


def icon_url(desktop, rgb):
    return desktop.url(f"/icon.png?rgb={rgb}")


def item_id(bookmark_id):
    return "wrenlight-" + bookmark_id


def favicon_target():
    """Where the build asks for site icons ("host:port", as a proxy is asked for it), or None
    when that is a loopback host the test desktop lets through."""
    build = os.path.dirname(os.path.dirname(WRENLIGHT))
    with open(os.path.join(build, "generated", "wrenlight", "FaviconService.h"), encoding="utf-8") as f:
        host = re.search(r'kFaviconServiceHost = "([^"]*)"', f.read()).group(1)
    if host.split(":")[0] in ("127.0.0.1", "localhost"):
        return None
    return host if ":" in host else host + ":443"


def panel_strip(desktop):
    """The band the panel runs along; its window may be briefly missing right after a restart."""
    width = int(desktop.env["WL_E2E_SCREEN"].split("x")[0])
    return Rect(0, 0, width, int(desktop.env["WL_E2E_PANEL_SIZE"]))


def settled_panel(desktop, name="bookmark-icons-panel"):
    """A capture of the panel that stays the same for a moment, or None."""
    first = desktop.capture(name, panel_strip(desktop))
    time.sleep(0.2)
    second = desktop.capture(name, panel_strip(desktop))
    return second if first.rgb == second.rgb else None


def locate(desktop, rgb, what):
    """The icon of that colour in the panel."""
    return wait_until(lambda: desktop.capture("bookmark-icons-locate", panel_strip(desktop)).find_color(rgb), 30,
                      what)


def bookmark_items(desktop, ids):
    """{bookmark id: SniItem} once every one of `ids` is on the watcher, else None."""
    items = desktop.items_by_id()
    if not all(item_id(i) in items for i in ids):
        return None
    return {i: items[item_id(i)] for i in ids}


def ours(desktop):
    return {i: item for i, item in desktop.items_by_id().items() if i.startswith("wrenlight-")}


# ---------------------------------------------------------------- pictures from the bus


def pixmap(item):
    """The largest picture of the item's IconPixmap, or None."""
    pictures = icon_pictures(item)
    return pictures[0] if pictures else None


def opaque(pixel):
    return pixel[0] >= 200


def saturated(pixel):
    a, r, g, b = pixel
    return a >= 200 and max(r, g, b) - min(r, g, b) >= 80


def colour_box(picture, rgb, tolerance=8):
    """(width, height) of the opaque pixels near `rgb`, or None."""
    want = bytes.fromhex(rgb)
    return pixel_box(picture, lambda p: opaque(p) and all(abs(p[1 + k] - want[k]) <= tolerance for k in range(3)))


def ink_box(picture):
    """(width, height) of the opaque pixels, or None."""
    return pixel_box(picture, opaque)


def shows(item):
    """What the item shows, in short: ("name", IconName), ("colour", (w, h)) of the one
    downloaded colour, ("colourful", count of saturated pixels), ("grey", ink box) or ("nothing",)."""
    props = item.properties()
    if props["IconName"]:
        assert not props["IconPixmap"], props
        return ("name", props["IconName"])
    picture = pixmap(item)
    if picture is None:
        return ("nothing",)
    for rgb in (BLUE, VIOLET, TEAL):
        box = colour_box(picture, rgb)
        if box:
            return ("colour", rgb, box)
    colourful = sum(1 for p in picture[2] if saturated(p))
    if colourful >= 10:
        return ("colourful", colourful)
    return ("grey", ink_box(picture))


# ---------------------------------------------------------------- menus


def expected_menu(record):
    """An item's context menu for the stored `record`, from the table of entries: (text,
    check mark, entries below) for each entry, "----" for a separator."""
    agent = record.get("userAgent")
    size = record.get("menubarIconSize", ASSUMED_SIZE)
    return [
        ("Detach Window", False, []),
        "----",
        ("Reload on Every Open", record["shouldReloadOnOpen"], []),
        ("Always on Top", record["isAlwaysOnTop"], []),
        ("Always Open in Window", record["prefersDetached"], []),
        ("Open in System Browser", record["openInSystemBrowser"], []),
        ("Browser Agent", False, [(label, value == agent, []) for label, value in AGENT_ROWS.items()]),
        ("Icon Size", False, [(label, abs(size - points) < 0.1, []) for label, points in SIZE_ROWS.items()]),
        ("Change Custom Icon...", False, []),
        "----",
        ("Pin to Quick Access", record["isPinned"], []),
        ("Remove from Menubar", False, []),
    ]


def shown_menu(node):
    """The exported menu below `node` in the form of expected_menu."""
    return ["----" if c.is_separator else (c.text, c.toggle_state == 1, shown_menu(c)) for c in node.children]


def assert_plain_entries(root):
    """Every entry can be chosen, shows, has no shortcut and no icon; only the two with
    entries below say so; a check mark is a check mark."""
    for node in list(root.walk())[1:]:
        if node.is_separator:
            continue
        where = f"{node.text!r} in\n{root.outline()}"
        assert node.enabled and node.visible, where
        assert node.shortcut == [] and node.icon_name == "", where
        assert node.children_display == ("submenu" if node.children else ""), where
        if node.toggle_state == 1:
            assert node.toggle_type == "checkmark", where


def entry(root, path):
    node = root
    for text in path:
        node = next((c for c in node.children if c.text == text), None)
        assert node is not None, f"no entry {path} in\n{root.outline()}"
    return node


def choose(item, path):
    """Chooses the entry as a panel sends the choice: "clicked" over dbusmenu."""
    menu = item.menu()
    try:
        menu.event(entry(menu.root(), path).id, "clicked")
    except GLib.Error as e:
        # "Remove from Menubar" takes the item away; its answer may or may not make it out.
        if "NoReply" not in str(e) and "ServiceUnknown" not in str(e):
            raise


def pinned_in_main_menu(app):
    """The titles listed under "Pinned Quick Access:" in the main item's menu."""
    texts = ["----" if n.is_separator else n.text for n in app.menu().root().children]
    if "Pinned Quick Access:" not in texts:
        assert "No Pinned Bookmarks" in texts, texts
        return []
    start = texts.index("Pinned Quick Access:") + 1
    return texts[start:texts.index("----", start)]


def record_of(app, bookmark_id):
    return next(b for b in app.read_bookmarks() if b["id"] == bookmark_id)


def highlight_in_panel_menu(desktop, item, icon, path):
    """Opens the item's menu with a right click on its icon in the panel and walks to the
    entry with the keys. Returns the menu's own rectangle and that of the selected entry."""
    return walk_panel_menu(desktop, icon, item.menu().root(), path, button=3)


def assert_hangs_below(desktop, menu, icon, panel):
    """The panel's menu of an item opens below the item's icon (or as near as the screen lets it)."""
    panel_bottom = panel.y + panel.height
    assert panel_bottom - 1 <= menu.y <= panel_bottom + 4, (menu, panel)
    screen_width = desktop.screen_size()[0]
    assert menu.x <= icon.center[0] < menu.x + menu.width or menu.x + menu.width == screen_width, (menu, icon)


class WatcherLog:
    """The watcher's signals about items coming and going, from now on."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.seen = []
        self._sub = desktop.bus.signal_subscribe(WATCHER, WATCHER, None, WATCHER_PATH, None,
                                                 Gio.DBusSignalFlags.NONE, self._record)
        # The match rule goes to the bus without waiting; a call answered after it means the bus
        # has it.
        self._round_trip()

    def _record(self, connection, sender, path, interface, signal, parameters, *data):
        self.seen.append((signal, parameters.unpack()))

    def _round_trip(self):
        self.desktop.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "GetId", None, None, Gio.DBusCallFlags.NONE, 5000, None)

    def signals(self):
        self._round_trip()
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return list(self.seen)

    def close(self):
        self.desktop.bus.signal_unsubscribe(self._sub)


# ---------------------------------------------------------------- one item per flagged bookmark


def _remove_in_its_own_menu(desktop, app, items, gone):
    choose(items[gone], ["Remove from Menubar"])


def _menu_bar_button_in_the_popover(desktop, app, items, gone):
    # The bookmark's page opens from its item; the popover's menu-bar button takes the flag
    # off the bookmark of the page shown.
    items[gone].activate(*desktop.pointer())
    popover = app.popover()
    app.page_shown("bookmark-icons-unflag-page", popover)
    desktop.click(*toolbar_places(desktop, popover)["menu bar"])
    desktop.wait_for_no_item(item_id(gone))
    wait_until(lambda: desktop.key("Escape") or not app.windows(), 20, "Escape to close the popover",
               interval=1.0)


@pytest.mark.parametrize("unflag", [_remove_in_its_own_menu, _menu_bar_button_in_the_popover],
                         ids=["remove-from-menubar", "popover-menu-bar-button"])
def test_flagged_bookmarks_are_items_and_unflagging_one_leaves_the_others_alone(desktop, wrenlight, unflag):
    marks = [
        bookmark("alpha", "Alpha Picture", desktop.url("/page.html"), isAddedToMenuBar=True,
                 iconURL=icon_url(desktop, BLUE)),
        bookmark("beta", "Beta Symbol", desktop.url("/second.html"), isAddedToMenuBar=True, sfSymbolName="star.fill"),
        bookmark("gamma", "Gamma Emoji", desktop.url("/ua.html"), isAddedToMenuBar=True, customEmoji="\U0001F34E"),
        bookmark("delta", "Delta Unflagged", desktop.url("/page.html?delta"), iconURL=icon_url(desktop, VIOLET)),
    ]
    app = wrenlight(bookmarks=marks)
    flagged = ["alpha", "beta", "gamma"]
    items = wait_until(lambda: bookmark_items(desktop, flagged), 30, "the flagged bookmarks' items")
    wait_until(lambda: all(shows(items[i]) != ("nothing",) for i in flagged), 30, "every item's icon")
    assert ours(desktop).keys() == {item_id(i) for i in flagged}

    # The tool tip is the title; so is the item's title, unless the item shows a text.
    expect_titles = {"alpha": "Alpha Picture", "beta": "Beta Symbol", "gamma": "\U0001F34E"}
    props = {i: items[i].properties() for i in flagged}
    assert {i: (p["Id"], p["ToolTip"][2], p["Title"]) for i, p in props.items()} == {
        i: (item_id(i), b["title"], expect_titles[i]) for i, b in zip(flagged, marks)}
    assert {i: p["ItemIsMenu"] for i, p in props.items()} == {i: False for i in flagged}

    kept = {i: items[i] for i in ("alpha", "gamma")}
    gone_address = items["beta"].address
    owners = {i: desktop.name_owner(item.name) for i, item in kept.items()}
    log = WatcherLog(desktop)
    try:
        unflag(desktop, app, items, "beta")
        desktop.wait_for_no_item(item_id("beta"))
        wait_until(lambda: not record_of(app, "beta")["isAddedToMenuBar"], 30, "the flag cleared in the file")
        # The others are the same objects on the same connections: neither registered again
        # nor redrawn from scratch.
        addresses = {i: item.address for i, item in ours(desktop).items()}
        assert addresses == {item_id(i): item.address for i, item in kept.items()}
        assert {i: desktop.name_owner(item.name) for i, item in kept.items()} == owners
        assert {i: kept[i].properties() for i in kept} == {i: props[i] for i in kept}
        signals = log.signals()
    finally:
        log.close()
    # The watcher told of the one that went, and of nothing else.
    assert signals == [("StatusNotifierItemUnregistered", (gone_address,))], signals
    assert [b["id"] for b in app.read_bookmarks()] == ["alpha", "beta", "gamma", "delta"]
    assert [b["id"] for b in app.read_bookmarks() if b["isAddedToMenuBar"]] == ["alpha", "gamma"]


# ---------------------------------------------------------------- opening the bookmark


def _activate_over_dbus(desktop, item, icon):
    # What the panel sends for a left click: the pointer's position, here on the icon, while
    # the real pointer is somewhere else entirely.
    desktop.move_pointer(300, 600)
    item.activate(icon.center[0], icon.y + icon.height)


def _left_click_in_the_panel(desktop, item, icon):
    desktop.click(*icon.center)


@pytest.mark.parametrize("open_it", [_activate_over_dbus, _left_click_in_the_panel],
                         ids=["activate-over-dbus", "left-click-in-the-panel"])
def test_the_item_opens_its_bookmark_below_its_icon_with_its_agent(desktop, wrenlight, open_it):
    # Enough items beside it that its icon is far from the screen's right edge, where the
    # popover would be pushed to the same place whichever icon it hung from.
    fillers = [bookmark(f"filler-{n}", f"Filler {n}", desktop.url(f"/page.html?filler={n}"), isAddedToMenuBar=True,
                        sfSymbolName="star") for n in range(12)]
    agent = bookmark("agent", "Agent Check", desktop.url("/ua.html"), isAddedToMenuBar=True,
                     userAgent=CUSTOM_AGENT, iconURL=icon_url(desktop, BLUE))
    app = wrenlight(bookmarks=fillers + [agent])
    item = desktop.wait_for_item(item_id("agent"))
    icon = locate(desktop, BLUE, "the bookmark's icon in the panel")
    screen_width, _ = desktop.screen_size()
    assert icon.center[0] < screen_width - 300 - 20, f"the icon is too far right to tell anchors apart: {icon}"
    desktop.reset_fixture()

    open_it(desktop, item, icon)
    popover = app.popover()
    app.page_shown("bookmark-icons-agent-page", popover)
    desktop.screenshot("bookmark-icons-popover-" + open_it.__name__.strip("_"))
    assert_hangs_below_icon(desktop, popover, icon, app.panel)
    assert abs(popover.x + popover.width // 2 - icon.center[0]) <= 2, (popover, icon)
    assert [r["user_agent"] for r in desktop.requests_for("/ua.html")] == [CUSTOM_AGENT]


# ---------------------------------------------------------------- the context menu


@pytest.mark.parametrize("fields", [
    {},
    {"isPinned": False, "isAlwaysOnTop": False},
    {"shouldReloadOnOpen": True, "prefersDetached": True, "openInSystemBrowser": True,
     "userAgent": AGENT_ROWS["Firefox"], "menubarIconSize": 22},
    {"userAgent": AGENT_ROWS["Chrome"], "menubarIconSize": 13.05},
    {"userAgent": CUSTOM_AGENT, "menubarIconSize": 16},
    {"userAgent": AGENT_ROWS["iPhone"], "menubarIconSize": 15.05},
], ids=["as-made", "unpinned-not-on-top", "every-switch-on-firefox-extra-large", "chrome-near-small",
        "custom-agent-odd-size", "iphone-near-medium"])
def test_context_menu_shows_the_stored_bookmarks_switches_agent_and_size(desktop, wrenlight, fields):
    record = bookmark("menu", "Menu_Check", desktop.url("/page.html"), isAddedToMenuBar=True,
                      iconURL=icon_url(desktop, BLUE), **fields)
    wrenlight(bookmarks=[record])
    root = desktop.wait_for_item(item_id("menu")).menu().root()
    assert shown_menu(root) == expected_menu(record), root.outline()
    assert_plain_entries(root)


AFTER_CHOICE = [
    # (id, fields the bookmark starts with, entries chosen one after the other, fields after)
    ("always-on-top-off", {}, [["Always on Top"]], {"isAlwaysOnTop": False}),
    ("always-on-top-twice", {}, [["Always on Top"], ["Always on Top"]], {"isAlwaysOnTop": True}),
    ("reload-on-open", {}, [["Reload on Every Open"]], {"shouldReloadOnOpen": True}),
    ("open-in-window", {}, [["Always Open in Window"]], {"prefersDetached": True}),
    ("system-browser", {}, [["Open in System Browser"]], {"openInSystemBrowser": True}),
    ("pin", {"isPinned": False}, [["Pin to Quick Access"]], {"isPinned": True}),
    ("unpin", {}, [["Pin to Quick Access"]], {"isPinned": False}),
    ("agent-iphone", {"userAgent": CUSTOM_AGENT}, [["Browser Agent", "iPhone"]], {"userAgent": AGENT_ROWS["iPhone"]}),
    ("agent-default", {"userAgent": CUSTOM_AGENT}, [["Browser Agent", "System Default (18.0)"]], {"userAgent": None}),
    ("size-extra-large", {}, [["Icon Size", "Extra Large"]], {"menubarIconSize": 22}),
    ("size-medium", {}, [["Icon Size", "Medium"]], {"menubarIconSize": 15}),
    ("size-small-then-large", {"menubarIconSize": 16}, [["Icon Size", "Small"], ["Icon Size", "Large"]],
     {"menubarIconSize": 18}),
]


@pytest.mark.parametrize("start, choices, after", [c[1:] for c in AFTER_CHOICE], ids=[c[0] for c in AFTER_CHOICE])
def test_a_choice_in_the_context_menu_is_saved_and_shown_by_every_menu(desktop, wrenlight, start, choices, after):
    record = bookmark("choice", "Choice Check", desktop.url("/page.html"), isAddedToMenuBar=True,
                      iconURL=icon_url(desktop, BLUE), **start)
    app = wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("choice"))
    wait_until(lambda: shows(item)[0] == "colour", 30, "the item's picture")
    want = dict(record, **after)
    for key in [k for k, v in after.items() if v is None]:
        del want[key]

    for n, path in enumerate(choices):
        before = shown_menu(item.menu().root())
        choose(item, path)
        if n < len(choices) - 1:
            # The menu is exported again after each change, so the next choice starts from the
            # check marks the change left.
            wait_until(lambda: shown_menu(item.menu().root()) != before, 30, "the menu to change")
    wait_until(lambda: record_of(app, "choice") == want, 30, f"the file to hold {after}")
    wait_until(lambda: shown_menu(item.menu().root()) == expected_menu(want), 30, "the menu to show the change")
    assert_plain_entries(item.menu().root())
    assert pinned_in_main_menu(app) == (["Choice Check"] if want["isPinned"] else [])
    # The picture is drawn at the bookmark's size.
    edge = round(want.get("menubarIconSize", DOWNLOADED_EDGE))
    wait_until(lambda: shows(item) == ("colour", BLUE, (edge, edge)), 30, f"the picture at {edge} pixels")


def test_remove_from_menubar_takes_the_item_away_and_keeps_the_bookmark(desktop, wrenlight):
    marks = [bookmark("stay", "Stays", desktop.url("/page.html"), isAddedToMenuBar=True, sfSymbolName="globe"),
             bookmark("go", "Goes", desktop.url("/second.html"), isAddedToMenuBar=True, isPinned=False,
                      iconURL=icon_url(desktop, BLUE))]
    app = wrenlight(bookmarks=marks)
    items = wait_until(lambda: bookmark_items(desktop, ["stay", "go"]), 30, "both items")
    locate(desktop, BLUE, "the picture in the panel")
    choose(items["go"], ["Remove from Menubar"])
    desktop.wait_for_no_item(item_id("go"))
    wait_until(lambda: desktop.capture("bookmark-icons-removed", panel_strip(desktop)).find_color(BLUE) is None, 30,
               "the picture to leave the panel")
    assert app.read_bookmarks() == [marks[0], dict(marks[1], isAddedToMenuBar=False)]
    assert ours(desktop).keys() == {item_id("stay")}
    assert pinned_in_main_menu(app) == ["Stays"]


def test_quit_while_change_custom_icon_is_open_closes_it_and_exits(desktop, wrenlight):
    marks = [bookmark("icon", "Icon", desktop.url("/page.html"), isAddedToMenuBar=True, sfSymbolName="globe")]
    app = wrenlight(bookmarks=marks)
    items = wait_until(lambda: bookmark_items(desktop, ["icon"]), 30, "the item")
    with open(app.bookmarks_file, "rb") as f:
        before = f.read()
    choose(items["icon"], ["Change Custom Icon..."])
    wait_until(app.windows, 30, "the Change Custom Icon dialog")
    # The dialog runs a loop of its own; Quit still ends the program, the dialog as cancelled.
    app.quit_through_menu()
    assert app.wait_exit(timeout=15) == 0
    with open(app.bookmarks_file, "rb") as f:
        assert f.read() == before

@pytest.mark.parametrize("path, pick, after", [
    (["Pin to Quick Access"], "mouse", {"isPinned": True}),
    (["Icon Size", "Large"], "Return", {"menubarIconSize": 18}),
], ids=["pin-with-the-mouse", "size-with-the-keys"])
def test_the_panels_own_menu_of_the_item_changes_the_bookmark(desktop, wrenlight, path, pick, after):
    record = bookmark("panel", "Panel Menu", desktop.url("/page.html"), isAddedToMenuBar=True, isPinned=False,
                      iconURL=icon_url(desktop, BLUE))
    app = wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("panel"))
    icon = locate(desktop, BLUE, "the bookmark's icon in the panel")
    menu, selected = highlight_in_panel_menu(desktop, item, icon, path)
    assert_hangs_below(desktop, menu, icon, app.panel)
    desktop.screenshot("bookmark-icons-panel-menu-" + pick.lower())
    if pick == "mouse":
        desktop.click(*selected.center)
    else:
        desktop.key("Return")
    want = dict(record, **after)
    wait_until(lambda: record_of(app, "panel") == want, 30, f"the file to hold {after}")
    wait_until(lambda: not desktop.popup_menus(), 30, "the panel's menu to close")
    wait_until(lambda: shown_menu(item.menu().root()) == expected_menu(want), 30, "the menu to show the change")
    assert pinned_in_main_menu(app) == (["Panel Menu"] if want["isPinned"] else [])
    edge = round(want.get("menubarIconSize", DOWNLOADED_EDGE))
    wait_until(lambda: shows(item) == ("colour", BLUE, (edge, edge)), 30, f"the picture at {edge} pixels")


@pytest.mark.parametrize("switch, field", [
    ("Disable always on top for detached window", "isAlwaysOnTop"),
    ("Enable reload on every open", "shouldReloadOnOpen"),
    ("Open in popover by default", "prefersDetached"),
], ids=["always-on-top", "reload-on-open", "open-in-window"])
def test_the_panel_shows_the_menu_as_the_bookmark_is_when_it_opens(desktop, wrenlight, switch, field):
    """Some switches of the bookmarks manager change the bookmark without telling anyone; the
    item's menu the panel opens afterwards still shows the bookmark as stored."""
    from test_bookmark_list import Manager

    record = bookmark("quiet", "Quiet Change", desktop.url("/page.html"), isAddedToMenuBar=True,
                      iconURL=icon_url(desktop, BLUE))
    app = wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("quiet"))
    icon = locate(desktop, BLUE, "the bookmark's icon in the panel")
    manager = Manager(desktop, app)
    manager.click(manager.node(role="push button", name=switch))
    want = dict(record, **{field: not record[field]})
    wait_until(lambda: record_of(app, "quiet") == want, 30, f"{field} changed in the file")
    desktop.key("ctrl+w")

    desktop.click(*icon.center, button=3)
    wait_until(desktop.popup_menus, 30, "the panel's menu of the bookmark")
    wait_until(lambda: shown_menu(item.menu().root()) == expected_menu(want), 30,
               "the menu the panel shows to follow the file")
    wait_until(lambda: settled_panel(desktop, "bookmark-icons-quiet-settle"), 30, "the menu drawn")
    desktop.screenshot(f"bookmark-icons-quiet-{field}")
    desktop.key("Escape")
    wait_until(lambda: not desktop.popup_menus(), 30, "the panel's menu to close")


def test_a_context_menu_call_pops_the_programs_own_menu_up_at_the_point(desktop, wrenlight):
    """Hosts that ask the item for its menu (ContextMenu) instead of showing the exported one get
    the same menu, popped up by the program where the host says, and working."""
    record = bookmark("popup", "Popup Menu", desktop.url("/page.html"), isAddedToMenuBar=True,
                      iconURL=icon_url(desktop, BLUE))
    app = wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("popup"))
    icon = locate(desktop, BLUE, "the bookmark's icon in the panel")
    desktop.move_pointer(300, 600)
    item.context_menu(icon.center[0], icon.y + icon.height)
    menu = wait_until(lambda: [w for w in desktop.popup_menus() if w in desktop.find_windows(pid=app.proc.pid)],
                      30, "the program's own menu")[0].geometry
    assert_hangs_below(desktop, menu, icon, app.panel)
    desktop.screenshot("bookmark-icons-own-popup-menu")
    # "Always on Top" is the fourth entry that can be chosen; nothing is selected at first.
    choices = [c.text for c in selectable(item.menu().root().children)]
    desktop.key(*["Down"] * (choices.index("Always on Top") + 1), "Return")
    want = dict(record, isAlwaysOnTop=False)
    wait_until(lambda: record_of(app, "popup") == want, 30, "the switch saved")
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    wait_until(lambda: shown_menu(item.menu().root()) == expected_menu(want), 30, "the exported menu to follow")


def _detach_window_entry(desktop, app, item, icon):
    choose(item, ["Detach Window"])


def _always_open_in_window_then_a_click(desktop, app, item, icon):
    choose(item, ["Always Open in Window"])
    wait_until(lambda: record_of(app, "window")["prefersDetached"], 30, "the switch saved")
    desktop.click(*icon.center)


def window_state(desktop, window):
    return desktop.run(["xprop", "-id", str(window.id), "_NET_WM_STATE"], check=False).stdout


@pytest.mark.parametrize("detach", [_detach_window_entry, _always_open_in_window_then_a_click],
                         ids=["detach-window", "always-open-in-window"])
def test_a_detached_window_shows_the_page_and_follows_always_on_top(desktop, wrenlight, detach):
    record = bookmark("window", "Window Check", desktop.url("/ua.html"), isAddedToMenuBar=True,
                      userAgent=CUSTOM_AGENT, iconURL=icon_url(desktop, BLUE))
    app = wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("window"))
    icon = locate(desktop, BLUE, "the bookmark's icon in the panel")
    desktop.reset_fixture()
    detach(desktop, app, item, icon)
    # A window of its own, titled after the bookmark, with a frame: not the popover.
    window = wait_until(lambda: [w for w in app.windows() if w.name == "Window Check"], 30,
                        "the detached window")[0]
    assert "_NET_WM_WINDOW_TYPE_NORMAL" in desktop.window_types(window.id)
    wait_until(lambda: [r["user_agent"] for r in desktop.requests_for("/ua.html")] == [CUSTOM_AGENT], 30,
               "the page loaded with the bookmark's agent")
    wait_until(lambda: "_NET_WM_STATE_ABOVE" in window_state(desktop, window), 30, "the window kept above")
    desktop.screenshot("bookmark-icons-detached-" + detach.__name__.strip("_"))

    choose(item, ["Always on Top"])
    wait_until(lambda: "_NET_WM_STATE_ABOVE" not in window_state(desktop, window), 30, "the window let down")
    assert not record_of(app, "window")["isAlwaysOnTop"]
    choose(item, ["Always on Top"])
    wait_until(lambda: "_NET_WM_STATE_ABOVE" in window_state(desktop, window), 30, "the window kept above again")
    assert record_of(app, "window")["isAlwaysOnTop"]


# ---------------------------------------------------------------- icons


ICONS = [
    # (id, the bookmark's icon fields, what the item shows, its title unless it is the bookmark's)
    ("picture", {"iconURL": "{icon}"}, ("colour", BLUE, (16, 16)), None),
    ("picture-extra-large", {"iconURL": "{icon}", "menubarIconSize": 22}, ("colour", BLUE, (22, 22)), None),
    ("picture-small", {"iconURL": "{icon}", "menubarIconSize": 13}, ("colour", BLUE, (13, 13)), None),
    ("picture-before-symbol", {"iconURL": "{icon}", "sfSymbolName": "star.fill"}, ("colour", BLUE, (16, 16)),
     None),
    ("symbol", {"sfSymbolName": "star.fill"}, ("name", "starred-symbolic"), None),
    ("symbol-before-emoji", {"sfSymbolName": "globe", "customEmoji": "\U0001F34E"},
     ("name", "web-browser-symbolic"), None),
    ("emoji", {"customEmoji": "\U0001F34E"}, ("colourful",), "\U0001F34E"),
    ("emoji-in-symbol-field", {"sfSymbolName": "\U0001F680"}, ("colourful",), "\U0001F680"),
    ("text-in-symbol-field", {"sfSymbolName": "Hi"}, ("grey",), "Hi"),
    ("empty-emoji", {"customEmoji": ""}, ("nothing",), None),
    ("letter", {}, ("grey",), "L"),
]


@pytest.mark.parametrize("fields, shown, title", [c[1:] for c in ICONS], ids=[c[0] for c in ICONS])
def test_each_kind_of_icon_reaches_the_item(desktop, wrenlight, fields, shown, title):
    fields = {k: v.format(icon=icon_url(desktop, BLUE)) if isinstance(v, str) else v for k, v in fields.items()}
    record = bookmark("icon", "letter first", desktop.url("/page.html"), isAddedToMenuBar=True, **fields)
    wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("icon"))
    want_title = title or record["title"]

    def arrived():
        now = shows(item)
        return now if now[:len(shown)] == shown and item.get("Title") == want_title else None

    got = wait_until(arrived, 30, f"the item to show {shown} titled {want_title!r}")
    assert item.get("ToolTip")[2] == record["title"]
    if shown == ("colourful",):
        assert got[1] >= 20, got
    if shown == ("grey",):
        assert got[1] is not None and got[1][1] >= 6, got  # a visible glyph, not a speck


def test_without_an_icon_the_site_icon_is_asked_for_and_its_first_letter_stands_in(desktop, wrenlight):
    """The favicon service is out of reach: each bookmark without an icon asks it once and then
    shows its title's first letter, bold at one size whatever size the bookmark sets; an empty
    emoji is an icon, and asks for nothing."""
    marks = [
        bookmark("empty", "Empty Emoji", desktop.url("/page.html"), isAddedToMenuBar=True, customEmoji=""),
        bookmark("plain", "wren site", desktop.url("/page.html"), isAddedToMenuBar=True),
        bookmark("large", "wide site", desktop.url("/second.html"), isAddedToMenuBar=True, menubarIconSize=22),
        bookmark("text", "Text", desktop.url("/page.html"), isAddedToMenuBar=True, sfSymbolName="W"),
        bookmark("text-large", "Text Large", desktop.url("/page.html"), isAddedToMenuBar=True, sfSymbolName="W",
                 menubarIconSize=22),
    ]
    desktop.reset_fixture()
    wrenlight(bookmarks=marks)
    items = wait_until(lambda: bookmark_items(desktop, [b["id"] for b in marks]), 30, "the items")
    wait_until(lambda: [items[i].get("Title") for i in ("plain", "large")] == ["W", "W"], 30, "the letters")
    letters = [pixmap(items[i]) for i in ("plain", "large")]
    assert letters[0] is not None and letters[0] == letters[1], "the letter changed with the bookmark's size"
    # The same letter as a text icon follows the size.
    texts = wait_until(lambda: [pixmap(items[i]) for i in ("text", "text-large")] if all(
        pixmap(items[i]) for i in ("text", "text-large")) else None, 30, "the text icons")
    assert ink_box(texts[1])[1] > ink_box(texts[0])[1], (ink_box(texts[0]), ink_box(texts[1]))
    assert shows(items["empty"]) == ("nothing",)

    target = favicon_target()
    asked = [(r["method"], r["target"]) for r in desktop.requests_for("proxy")]
    if target is not None:
        assert asked == [("CONNECT", target)] * 2, asked
    else:
        assert asked == [], asked


# ---------------------------------------------------------------- the panel


def icon_marks(desktop):
    """One bookmark of each kind of icon, in the order the panel files them (right to left)."""
    return [
        bookmark("image", "Downloaded Image", desktop.url("/ua.html"), isAddedToMenuBar=True,
                 iconURL=icon_url(desktop, BLUE)),
        bookmark("emoji", "Emoji", desktop.url("/page.html"), isAddedToMenuBar=True, customEmoji="\U0001F34E"),
        bookmark("symbol", "Symbol", desktop.url("/second.html"), isAddedToMenuBar=True, sfSymbolName="star.fill"),
        bookmark("text", "Text", desktop.url("/page.html?text"), isAddedToMenuBar=True, sfSymbolName="Hi"),
        bookmark("letter", "wren letter", desktop.url("/page.html?letter"), isAddedToMenuBar=True),
        bookmark("image2", "Second Image", desktop.url("/page.html?image2"), isAddedToMenuBar=True,
                 iconURL=icon_url(desktop, TEAL), menubarIconSize=22),
    ]


def start_with_icons(desktop, wrenlight):
    empty = wait_until(lambda: settled_panel(desktop, "bookmark-icons-empty"), 30, "the empty panel")
    marks = icon_marks(desktop)
    app = wrenlight(bookmarks=marks)
    ids = [b["id"] for b in marks]
    items = wait_until(lambda: bookmark_items(desktop, ids), 30, "every bookmark's item")
    wait_until(lambda: all(shows(items[i]) != ("nothing",) for i in ids), 30, "every item's icon")
    return app, items, empty


def panel_icons(desktop, empty, count):
    """The icons drawn in the panel, left to right, once there are `count` of them."""
    def drawn():
        shot = settled_panel(desktop)
        boxes = shot and empty.diff_boxes(shot)
        return (boxes, shot) if boxes and len(boxes) == count else None

    return wait_until(drawn, 30, f"{count} icons in the panel")


def test_the_panel_shows_every_kind_of_icon_and_the_items_menu(desktop, wrenlight):
    app, items, empty = start_with_icons(desktop, wrenlight)
    # The program's own icon and one per bookmark, each drawn on its own.
    boxes, shot = panel_icons(desktop, empty, len(items) + 1)
    assert all(b.inside(panel_strip(desktop)) and b.width <= 32 for b in boxes), boxes
    for rgb in (BLUE, TEAL):
        assert shot.find_color(rgb), f"no {rgb} icon in the panel"
    teal, blue = shot.find_color(TEAL), shot.find_color(BLUE)
    assert teal.width > blue.width, ("the larger picture is not drawn larger", teal, blue)

    icon = locate(desktop, BLUE, "the downloaded image in the panel")
    desktop.click(*icon.center, button=3)
    menu = wait_until(desktop.popup_menus, 30, "the panel's menu of the bookmark")[0].geometry
    assert_hangs_below(desktop, menu, icon, app.panel)
    # The menu as drawn: it has as many rows as the exported one has entries.
    wait_until(lambda: settled_panel(desktop, "bookmark-icons-menu-settle"), 30, "the menu drawn")
    left = min(boxes[0].x, menu.x) - 8
    area = Rect(left, 0, desktop.screen_size()[0] - left, menu.y + menu.height + 8)
    desktop.screenshot("bookmark-icons-panel-and-menu", area)
    desktop.screenshot("bookmark-icons-panel-and-menu-full")
    desktop.key("Escape")
    wait_until(lambda: not desktop.popup_menus(), 30, "the panel's menu to close")


def test_a_panel_restart_brings_every_item_back_with_its_icon(desktop, wrenlight):
    app, items, empty = start_with_icons(desktop, wrenlight)
    before = {i: item.properties() for i, item in items.items()}
    panel_icons(desktop, empty, len(items) + 1)
    owner = desktop.name_owner(WATCHER)

    desktop.restart_panel()
    wait_until(lambda: desktop.name_owner(WATCHER) not in (None, owner), 30, "a new watcher")
    again = wait_until(lambda: bookmark_items(desktop, list(items)), 60, "every bookmark's item registered again")
    assert {i: item.address for i, item in again.items()} == {i: item.address for i, item in items.items()}
    assert {i: item.properties() for i, item in again.items()} == before
    _, shot = panel_icons(desktop, empty, len(items) + 1)
    assert shot.find_color(BLUE) and shot.find_color(TEAL)
    desktop.screenshot("bookmark-icons-after-panel-restart", panel_strip(desktop))
    # Still working items: the menu is served and a click opens the page.
    assert shown_menu(again["image"].menu().root()) == expected_menu(icon_marks(desktop)[0])
    desktop.reset_fixture()
    icon = locate(desktop, BLUE, "the downloaded image in the panel")
    desktop.click(*icon.center)
    app.page_shown("bookmark-icons-after-restart-page", app.popover())
    assert [r["user_agent"] for r in desktop.requests_for("/ua.html")] == [DEFAULT_AGENT]
