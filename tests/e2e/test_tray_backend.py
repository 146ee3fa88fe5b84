"""The GTK tray backend (platform/gtk/tray) on a real tray: xfce4-panel's systray
as StatusNotifierItem host and watcher, and trayer as an XEmbed-only tray.

The items come from tests/e2e/programs/tray_demo, which builds them with the
backend's TrayIcon and prints one line per event. It is looked for in
$WL_E2E_BUILD_DIR (default: build/ under the source root).
"""

import os
import re
import subprocess
import time

import pytest

from wl_e2e import SOURCE_ROOT, DriverProcess, ProgramWindow, Rect, WaitTimeout, wait_until

# Colours of the generated item pictures: the right half of each is opaque, so it shows in
# the panel exactly as given.
MAGENTA = "ff00ff"
CYAN = "00ffff"
YELLOW = "ffff00"


def _tray_demo_path():
    build = os.environ.get("WL_E2E_BUILD_DIR") or os.path.join(SOURCE_ROOT, "build")
    return os.path.join(build, "tests", "e2e", "programs", "tray_demo")


TRAY_DEMO = _tray_demo_path()
if not os.access(TRAY_DEMO, os.X_OK):
    if os.environ.get("WL_E2E_BUILD_DIR"):
        raise RuntimeError(f"{TRAY_DEMO} is not built")
    pytestmark = pytest.mark.skip(reason=f"{TRAY_DEMO} is not built (set WL_E2E_BUILD_DIR)")


class TrayDemo(DriverProcess):
    """One tray_demo process on a desktop: its items, and the lines it prints."""

    def __init__(self, desktop, *item_args):
        super().__init__(desktop, [TRAY_DEMO, *item_args], "tray_demo")
        self.paths = {m.group(1): (m.group(2), m.group(3))
                      for m in (re.fullmatch(r"ITEM (\S+) (\S+) (\S+)", line) for line in self.lines) if m}

    def point(self, name):
        """The item's last click point as tray_demo reports it."""
        answer = self.send(f"point {name}")
        m = next(m for m in (re.fullmatch(rf"POINT {re.escape(name)} (-?\d+) (-?\d+)", line) for line in answer) if m)
        return int(m.group(1)), int(m.group(2))

    def item(self, name):
        """The watcher's entry for the demo item `name` (its Id is "wrenlight-<name>")."""
        return self.desktop.wait_for_item(item_id(name))


def item_id(name):
    return "wrenlight" if name == "main" else f"wrenlight-{name}"


@pytest.fixture
def run_demo(desktop):
    """Starts tray_demo on the SNI desktop with the given item options; stops them all after."""
    demos = []

    def start(*item_args):
        demo = TrayDemo(desktop, *item_args)
        demos.append(demo)
        return demo

    yield start
    for demo in demos:
        assert demo.stop() == 0, f"tray_demo failed; see {demo.log_path}"
    for demo in demos:
        for name in demo.paths:
            desktop.wait_for_no_item(item_id(name))


def panel_strip(desktop):
    """The band the harness puts the panel in: the top of the screen, full width. Looking the
    panel's window up instead can, on a busy machine right after a restart, find one of its
    small helper windows."""
    width = int(desktop.env["WL_E2E_SCREEN"].split("x")[0])
    return Rect(0, 0, width, int(desktop.env["WL_E2E_PANEL_SIZE"]))


def locate_icon(desktop, color, region=None):
    return wait_until(lambda: desktop.capture("locate", region or panel_strip(desktop)).find_color(color), 20,
                      f"a {color} icon")


def icon_gone(desktop, color):
    return desktop.capture("locate", panel_strip(desktop)).find_color(color) is None


def our_windows(desktop, demo):
    """The ids of tray_demo's visible windows."""
    out = desktop.run(["xdotool", "search", "--onlyvisible", "--pid", str(demo.proc.pid)], check=False).stdout
    return {int(w) for w in out.split()}


def our_popup_menus(desktop, demo):
    """Visible popup menus that belong to tray_demo (not to the panel)."""
    ours = our_windows(desktop, demo)
    return [w for w in desktop.popup_menus() if w.id in ours]


def entry_at(root, path):
    """The entry at "Parent/Child": each step the first child whose shown text is the part."""
    node = root
    for part in path.split("/"):
        node = next((c for c in node.children if c.text == part), None)
        assert node is not None, f"no {part!r} on the way to {path!r} in\n{root.outline()}"
    return node


def signals_during(desktop, sender, interface, member, path, action, timeout=20):
    """Runs `action` and returns the arguments of the first `member` signals it brought."""
    from gi.repository import GLib

    seen = []
    sub = desktop.bus.signal_subscribe(sender, interface, member, path, None, 0,
                                       lambda *args: seen.append(args[5].unpack()))
    try:
        # The match rule goes to the bus without waiting; a call answered after it means the
        # bus has it.
        desktop.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                              None, None, 0, 5000, None)
        action()
        context = GLib.MainContext.default()

        def arrived():
            while context.iteration(False):
                pass
            return seen

        return wait_until(arrived, timeout, f"{member} from {sender}{path}")
    finally:
        desktop.bus.signal_unsubscribe(sub)


# ---------------------------------------------------------------- the item on the bus and in the panel


def test_items_are_registered_under_their_ids_and_drawn_in_the_panel(desktop, run_demo):
    panel = desktop.panel_rect()
    before = desktop.capture("tray-panel-before", panel)
    demo = run_demo("--item", "main", "--title", "Wrenlight", "--icon", "web-browser-symbolic", "--item-is-menu",
                    "--item", "bk1", "--title", "Example", "--tooltip", "Example page", "--pixbuf", MAGENTA)
    for name in ("main", "bk1"):
        demo.wait_line(rf"STATE {name} sni registered")
    main, bookmark = demo.item("main"), demo.item("bk1")
    assert (main.path, bookmark.path) == (demo.paths["main"][0], demo.paths["bk1"][0])
    # Each item has a connection of its own, so that the watcher can forget one alone.
    assert main.name != bookmark.name

    expected = {
        "main": {"Id": "wrenlight", "Title": "Wrenlight", "IconName": "web-browser-symbolic", "IconPixmap": [],
                 "ItemIsMenu": True, "ToolTip": ("", [], "", "")},
        "bk1": {"Id": "wrenlight-bk1", "Title": "Example", "IconName": "", "ItemIsMenu": False,
                "ToolTip": ("", [], "Example page", "")},
    }
    for name, item in (("main", main), ("bk1", bookmark)):
        props = item.properties()
        common = {"Category": "ApplicationStatus", "Status": "Active", "WindowId": 0,
                  "Menu": demo.paths[name][1], "OverlayIconName": "", "AttentionIconName": ""}
        want = {**common, **expected[name]}
        assert {k: props[k] for k in want} == want, name

    icon = locate_icon(desktop, MAGENTA, panel)
    changed = wait_until(lambda: before.diff_bbox(desktop.capture("tray-panel-with-items", panel)), 30,
                         "the icons in the panel")
    assert icon.inside(changed) and changed.inside(panel)
    # Both icons: the themed one beside the picture.
    assert changed.width >= 2 * icon.width, (changed, icon)


def test_eleven_items_the_panel_has_not_met_are_all_drawn(desktop, run_demo):
    """xfce4-panel files every new item's Id and loses new items that come together; the
    items of one process register so that all eleven show."""
    colours = ["e0201c", "1ca830", "2040e0", "e0e020", "20e0e0", "e020e0", "802000", "008040", "400080",
               "808000", "ff8000"]
    # Names this desktop's panel has not met: a first start's.
    names = [f"new{os.getpid()}x{time.monotonic_ns()}x{n}" for n in range(len(colours))]
    demo = run_demo(*[arg for name, colour in zip(names, colours) for arg in ("--item", name, "--pixbuf", colour)])
    for name in names:
        demo.wait_line(rf"STATE {name} sni registered", timeout=60)
    panel = panel_strip(desktop)
    wait_until(lambda: all(desktop.capture("tray-eleven-new", panel).find_color(c) for c in colours), 60,
               "all eleven icons in the panel")


def test_icon_pixmap_is_argb_in_network_order_and_not_premultiplied(desktop, run_demo):
    demo = run_demo("--item", "pix", "--pixbuf", "336699")
    pixmaps = demo.item("pix").get("IconPixmap")
    sizes = [(w, h) for w, h, _ in pixmaps]
    assert sizes[0] == (32, 32) and set(sizes[1:]) == {(16, 16), (22, 22), (24, 24)}, sizes
    for width, height, data in pixmaps:
        assert len(data) == 4 * width * height
    width, _, data = pixmaps[0]
    # The picture's left half has alpha 0x80, its right half 0xff; the colour stays as it is.
    left = bytes(data[0:4])
    right = bytes(data[4 * (width - 1):4 * width])
    assert (left, right) == (bytes([0x80, 0x33, 0x66, 0x99]), bytes([0xff, 0x33, 0x66, 0x99]))


# ---------------------------------------------------------------- the exported menu


def test_exported_menu_reads_as_the_menu_given(desktop, run_demo):
    demo = run_demo("--item", "menu", "--pixbuf", MAGENTA)
    menu = demo.item("menu").menu()
    assert menu.path == demo.paths["menu"][1]
    root = menu.root()
    shown = [(n.label, n.type, n.enabled, n.toggle_type, n.toggle_state, n.children_display, n.shortcut,
              n.icon_name) for n in root.children]
    assert shown == [
        ("Open Browser", "standard", True, "", -1, "", [["Control", "b"]], "web-browser-symbolic"),
        ("Bookmarks", "standard", False, "", -1, "", [], ""),
        ("Example", "standard", True, "", -1, "submenu", [], ""),
        ("More", "standard", True, "", -1, "submenu", [], ""),
        ("Save__as__draft", "standard", True, "", -1, "", [], ""),
        ("", "separator", True, "", -1, "", [], ""),
        ("Undo All", "standard", True, "", -1, "", [["Control", "Shift", "z"]], ""),
        ("Quit", "standard", True, "", -1, "", [["Control", "q"]], ""),
    ], root.outline()
    more = root.find("More")
    assert [(c.text, c.toggle_type, c.toggle_state, c.children_display) for c in more.children] == [
        ("Pinned", "checkmark", 1, ""), ("Plain", "", -1, ""), ("Reading List", "", -1, "submenu")]
    # An entry with both an action and a submenu cannot be chosen where a parent only opens
    # its submenu: the submenu starts with the entry itself (its shortcut moves there), at any depth.
    for path, rest in (("Example", ["Open in System Browser"]), ("More/Reading List", ["Article"])):
        parent = entry_at(root, path)
        title = parent.text
        shown = [(c.text, c.type, c.enabled, c.children_display) for c in parent.children]
        assert shown == [(title, "standard", True, ""), ("", "separator", True, "")] + [
            (text, "standard", True, "") for text in rest], parent.outline()
    assert [c.shortcut for c in entry_at(root, "Example").children] == [[["Control", "1"]], [], []]
    assert root.find("Save_as_draft").text == "Save_as_draft"
    # A screen reader gets the title as shown where the label has its underscores doubled;
    # an entry whose label is its title needs no description.
    assert root.find("Save_as_draft").props.get("accessible-desc") == "Save_as_draft"
    assert [n.props.get("accessible-desc") for n in root.children if n.text != "Save_as_draft"] == [None] * 7
    # The rest of the interface answers as libdbusmenu does, on the item's connection.
    assert menu.about_to_show(0) is False
    assert menu.property("Version") == 3
    _, sub = menu.layout(parent=more.id)
    assert [c.text for c in sub.children] == ["Pinned", "Plain", "Reading List"]


def test_menu_errors_come_back_as_errors(desktop, run_demo):
    from gi.repository import GLib

    demo = run_demo("--item", "err", "--pixbuf", MAGENTA)
    menu = demo.item("err").menu()
    with pytest.raises(GLib.Error, match="does not refer to a menu item"):
        menu.layout(parent=4242)


@pytest.mark.parametrize("path, expect", [
    ("Open Browser", "Open Browser"),
    ("More/Pinned", "Pinned"),
    ("Save_as_draft", "Save_as_draft"),
    ("Quit", "Quit"),
    # The first entry of a choosable parent's submenu runs the parent's action, with the
    # parent as the chosen entry (its represented object comes along).
    ("Example/Example", "Example for bookmark-7"),
    ("Example/Open in System Browser", "Open in System Browser"),
    ("More/Reading List/Reading List", "Reading List for reading-list"),
    ("More/Reading List/Article", "Article"),
])
def test_clicked_event_runs_the_entrys_action(desktop, run_demo, path, expect):
    demo = run_demo("--item", "act", "--pixbuf", MAGENTA)
    menu = demo.item("act").menu()
    start = demo.mark()
    menu.event(entry_at(menu.root(), path).id, "clicked")
    demo.wait_line(rf"EVENT menu act {re.escape(expect)}", after=start)
    assert len(demo.lines_matching(r"EVENT .*", after=start)) == 1


@pytest.mark.parametrize("path", [
    "Bookmarks",  # disabled
    "Example",  # a parent only opens its submenu, even one whose entry has an action
])
def test_entries_that_cannot_be_chosen_run_nothing(desktop, run_demo, path):
    demo = run_demo("--item", "off", "--pixbuf", MAGENTA)
    menu = demo.item("off").menu()
    start = demo.mark()
    menu.event(entry_at(menu.root(), path).id, "clicked")
    assert demo.lines_matching(r"EVENT .*", after=start) == []


# tray_demo's long text: this pattern over and over; its long menu's first entry has ten
# million characters of it.
LONG_PATTERN = "Very_long title é "
LONG_MENU_TITLE_CHARACTERS = 10_000_000
# What trays show of a title at most, before "..." (platform/MenuLabels.h).
SHOWN_TITLE_CHARACTERS = 100


def long_text(characters):
    return (LONG_PATTERN * (characters // len(LONG_PATTERN) + 1))[:characters]


def test_long_titles_are_shown_cut_and_kept_whole(desktop, run_demo):
    demo = run_demo("--item", "long", "--pixbuf", MAGENTA, "--menu", "long")
    item = demo.item("long")
    menu = item.menu()
    shown = long_text(SHOWN_TITLE_CHARACTERS) + "..."
    first = menu.root().children[0]
    assert (first.label, first.text) == (shown.replace("_", "__"), shown)
    assert first.props["accessible-desc"] == shown
    start = demo.mark()
    menu.event(first.id, "clicked")
    # The entry's action gets the whole title.
    demo.wait_line(rf"EVENT menu long long title of {LONG_MENU_TITLE_CHARACTERS} characters", after=start)

    # The menu this process shows itself, too: a label of the whole title would make it as
    # wide as the screen.
    demo.send("popup long")
    popup = wait_until(lambda: our_popup_menus(desktop, demo), 30, "tray_demo's menu")[0]
    desktop.screenshot("tray-own-menu-long-title")
    assert popup.geometry.width < 0.8 * desktop.screen_size()[0], popup.geometry
    desktop.key("Escape")
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")

    signals_during(desktop, item.name, "org.kde.StatusNotifierItem", "NewToolTip", item.path,
                   lambda: demo.send("set-long-title long 5000"))
    assert item.get("Title") == shown
    assert item.get("ToolTip")[2] == shown


def test_replaced_menu_is_announced_and_served(desktop, run_demo):
    demo = run_demo("--item", "swap", "--pixbuf", MAGENTA)
    item = demo.item("swap")
    menu = item.menu()
    revision, _ = menu.layout()
    signals_during(desktop, item.name, "com.canonical.dbusmenu", "LayoutUpdated", menu.path,
                   lambda: demo.send("set-menu swap alt"))
    new_revision, root = menu.layout()
    assert new_revision > revision
    assert [n.text for n in root.children] == ["Reloaded", "", "Quit"]
    start = demo.mark()
    menu.click("Reloaded")
    demo.wait_line(r"EVENT menu swap Reloaded", after=start)


def test_replaced_menu_is_what_the_panel_shows(desktop, run_demo):
    demo = run_demo("--item", "swapped", "--pixbuf", CYAN)
    demo.item("swapped")
    demo.send("set-menu swapped alt")
    start = demo.mark()
    desktop.click(*locate_icon(desktop, CYAN).center, button=3)
    wait_until(desktop.popup_menus, 30, "the panel's menu of the item")
    desktop.key("Down", "Return")
    demo.wait_line(r"EVENT menu swapped Reloaded", after=start)
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")


# ---------------------------------------------------------------- changes while shown


@pytest.mark.parametrize("command, signal, prop, value", [
    ("set-title chg New title", "NewTitle", "Title", "New title"),
    ("set-tooltip chg Now playing", "NewToolTip", "ToolTip", ("", [], "Now playing", "")),
    ("set-icon chg dialog-information", "NewIcon", "IconName", "dialog-information"),
    # No signal of its own; hosts read every property again on NewTitle.
    ("set-item-is-menu chg 1", "NewTitle", "ItemIsMenu", True),
])
def test_changes_are_signalled_to_hosts(desktop, run_demo, command, signal, prop, value):
    demo = run_demo("--item", "chg", "--pixbuf", MAGENTA)
    item = demo.item("chg")
    signals_during(desktop, item.name, "org.kde.StatusNotifierItem", signal, item.path,
                   lambda: demo.send(command))
    assert item.get(prop) == value


def test_the_same_picture_again_tells_hosts_nothing(desktop, run_demo):
    """Callers set the picture again on every change of their own; only a different one is
    a NewIcon. The signals of one item come in order, so a later NewTitle marks the point
    by which a NewIcon would have come."""
    from gi.repository import GLib

    demo = run_demo("--item", "same", "--pixbuf", MAGENTA)
    item = demo.item("same")
    seen = []
    sub = desktop.bus.signal_subscribe(item.name, "org.kde.StatusNotifierItem", None, item.path, None, 0,
                                       lambda *args: seen.append(args[4]))
    try:
        desktop.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                              None, None, 0, 5000, None)
        context = GLib.MainContext.default()

        def after(marker):
            while context.iteration(False):
                pass
            return marker in seen

        demo.send("set-pixbuf same " + MAGENTA, "set-title same First mark")
        wait_until(lambda: after("NewTitle"), 20, "the first mark")
        assert "NewIcon" not in seen, seen
        del seen[:]
        demo.send("set-pixbuf same " + YELLOW, "set-title same Second mark")
        wait_until(lambda: after("NewTitle"), 20, "the second mark")
        assert seen == ["NewIcon", "NewTitle"], seen
    finally:
        desktop.bus.signal_unsubscribe(sub)


def test_new_picture_replaces_the_old_one_in_the_panel(desktop, run_demo):
    demo = run_demo("--item", "repaint", "--pixbuf", MAGENTA)
    demo.item("repaint")
    locate_icon(desktop, MAGENTA)
    demo.send("set-pixbuf repaint " + YELLOW)
    locate_icon(desktop, YELLOW)
    wait_until(lambda: icon_gone(desktop, MAGENTA), 30, "the old picture to go")


def test_icon_from_the_programs_own_folder(desktop, run_demo, tmp_path):
    folder = tmp_path / "icons"
    folder.mkdir()
    subprocess.run(["convert", "-size", "32x32", "xc:#00ff00", str(folder / "wl-test-green.png")], check=True)
    demo = run_demo("--item", "themed", "--icon", "wl-test-green", "--theme-path", str(folder))
    assert demo.item("themed").get("IconThemePath") == str(folder)
    locate_icon(desktop, "00ff00")


# ---------------------------------------------------------------- clicks


@pytest.mark.parametrize("method, args, handler, expect", [
    ("activate", (612, 14), "", r"EVENT activate click 612 14"),
    ("secondary_activate", (600, 20), "", r"EVENT secondary click 600 20"),
    ("context_menu", (612, 14), "--context-handler", r"EVENT context click 612 14"),
    ("scroll", (1, "vertical"), "", None),
])
def test_item_methods_answer_and_reach_the_handlers(desktop, run_demo, method, args, handler, expect):
    demo = run_demo("--item", "click", "--pixbuf", MAGENTA, *([handler] if handler else []))
    start = demo.mark()
    getattr(demo.item("click"), method)(*args)  # raises on a D-Bus error
    if expect:
        demo.wait_line(expect, after=start)
        assert demo.point("click") == args
    else:
        assert demo.lines_matching(r"EVENT .*", after=start) == []


def test_activate_without_a_point_takes_the_pointer(desktop, run_demo):
    demo = run_demo("--item", "nopoint", "--pixbuf", MAGENTA)
    desktop.xdotool("mousemove", "--sync", 400, 300)
    start = demo.mark()
    demo.item("nopoint").activate(0, 0)
    demo.wait_line(r"EVENT activate nopoint 400 300", after=start)


def test_before_any_click_the_point_is_the_pointer(desktop, run_demo):
    demo = run_demo("--item", "fresh", "--pixbuf", MAGENTA)
    demo.wait_line(r"STATE fresh sni registered")
    for x, y in ((400, 300), (420, 310)):
        desktop.move_pointer(x, y)
        assert demo.point("fresh") == (x, y)


@pytest.mark.parametrize("case, item_args, call", [
    ("context menu without a handler", ("--pixbuf", MAGENTA), "context_menu"),
    ("activate on a menu-only item", ("--pixbuf", MAGENTA, "--item-is-menu"), "activate"),
])
def test_host_clicks_left_to_the_item_open_its_menu_at_the_point(desktop, run_demo, case, item_args, call):
    demo = run_demo("--item", "pop", *item_args)
    start = demo.mark()
    getattr(demo.item("pop"), call)(500, 40)
    menu = wait_until(lambda: our_popup_menus(desktop, demo), 30, "tray_demo's menu")[0]
    desktop.screenshot(f"tray-own-menu-{call}")
    assert (menu.geometry.x, menu.geometry.y) == (500, 40), menu.geometry
    # Its entries run the same actions: the first one is "Open Browser".
    desktop.key("Down", "Return")
    demo.wait_line(r"EVENT menu pop Open Browser", after=start)
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    assert demo.lines_matching(r"EVENT (activate|context) .*", after=start) == []


# How xfce4-panel 4.18 answers the pointer: a left click calls Activate with the pointer's
# root position, a middle click SecondaryActivate, and a right click (and a left click on a
# menu-only item) shows the exported menu itself, never calling ContextMenu.
@pytest.mark.parametrize("case, button, item_is_menu, expect", [
    ("left click activates at the pointer", 1, False, "activate"),
    ("middle click is the secondary activation", 2, False, "secondary"),
    ("right click shows the exported menu", 3, False, "menu"),
    ("left click on a menu-only item shows the menu", 1, True, "menu"),
])
def test_pointer_on_the_panel_icon(desktop, run_demo, case, button, item_is_menu, expect):
    demo = run_demo("--item", "ptr", "--pixbuf", CYAN, "--context-handler",
                    *(["--item-is-menu"] if item_is_menu else []))
    demo.wait_line(r"STATE ptr sni registered")
    icon = locate_icon(desktop, CYAN)
    x, y = icon.center
    start = demo.mark()
    desktop.click(x, y, button=button)
    if expect == "menu":
        menu = wait_until(desktop.popup_menus, 30, "the panel's menu of the item")[0]
        desktop.screenshot(f"tray-host-menu-{button}-{int(item_is_menu)}")
        assert not our_popup_menus(desktop, demo), "the host shows the menu, not the item"
        assert menu.geometry.y >= icon.y + icon.height - 1
        desktop.key("Down", "Return")
        demo.wait_line(r"EVENT menu ptr Open Browser", after=start)
        wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    else:
        demo.wait_line(rf"EVENT {expect} ptr {x} {y}", after=start)
    assert demo.lines_matching(r"EVENT context .*", after=start) == []


def test_choice_in_the_hosts_own_menu_is_anchored_at_the_icon(desktop, run_demo):
    # The panel shows a menu-only item's menu itself and calls none of the item's methods;
    # what the chosen entry opens must still hang from the icon, not from the screen's corner.
    demo = run_demo("--item", "anchor", "--pixbuf", CYAN, "--item-is-menu")
    demo.wait_line(r"STATE anchor sni registered")
    menu = demo.item("anchor").menu()
    icon = locate_icon(desktop, CYAN)
    start = demo.mark()
    desktop.click(*icon.center, button=1)
    wait_until(desktop.popup_menus, 30, "the panel's menu of the item")
    # The panel asks the menu to get ready as it shows it; a call behind that one on the same
    # connection is answered once the item has taken it in.
    menu.layout()
    # The pointer leaves the icon on its way to an entry.
    desktop.move_pointer(400, 300)
    desktop.key("Down", "Return")
    demo.wait_line(r"EVENT menu anchor Open Browser", after=start)
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    point = demo.point("anchor")
    assert icon.contains(*point), (point, icon)
    assert demo.lines_matching(r"EVENT (activate|context) .*", after=start) == []


# Keys from the top of the menu to the first entry of the pinned bookmark's submenu: the
# disabled "Bookmarks" is skipped.
TO_THE_BOOKMARKS_OWN_ENTRY = ("Down", "Down", "Right", "Return")


@pytest.mark.parametrize("case, item_args, open_menu", [
    ("the panel's menu", (), "right click"),
    ("tray_demo's own menu", ("--item-is-menu",), "activate"),
])
def test_choosable_parent_from_the_keyboard(desktop, run_demo, case, item_args, open_menu):
    demo = run_demo("--item", "kbd", "--pixbuf", CYAN, *item_args)
    demo.wait_line(r"STATE kbd sni registered")
    start = demo.mark()
    if open_menu == "right click":
        desktop.click(*locate_icon(desktop, CYAN).center, button=3)
        wait_until(desktop.popup_menus, 30, "the panel's menu of the item")
    else:
        demo.item("kbd").activate(500, 40)
        wait_until(lambda: our_popup_menus(desktop, demo), 30, "tray_demo's menu")
    desktop.key(*TO_THE_BOOKMARKS_OWN_ENTRY)
    demo.wait_line(r"EVENT menu kbd Example for bookmark-7", after=start)
    wait_until(lambda: not desktop.popup_menus(), 30, "the menus to close")
    assert demo.lines_matching(r"EVENT menu .*", after=start) == ["EVENT menu kbd Example for bookmark-7"]


def test_menu_only_switch_reaches_the_panel(desktop, run_demo):
    demo = run_demo("--item", "switch", "--pixbuf", CYAN)
    demo.item("switch")
    icon = locate_icon(desktop, CYAN)
    demo.send("set-item-is-menu switch 1")

    def left_click_opens_the_menu():
        # The panel takes the change once it has read the item again; until then a left
        # click still activates.
        # Each try gets a while of its own, and there is room for several: a click the
        # panel still took as an activation must be followed by another.
        start = demo.mark()
        desktop.click(*icon.center, button=1)
        try:
            wait_until(desktop.popup_menus, 10, "the panel's menu of the item")
        except WaitTimeout:
            return None
        return start  # never 0: READY came first

    start = wait_until(left_click_opens_the_menu, 120, "a left click to open the menu")
    desktop.key("Escape")
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    assert demo.lines_matching(r"EVENT .*", after=start) == []


# ---------------------------------------------------------------- the tray coming and going


def test_items_come_back_when_the_panel_restarts(desktop, run_demo):
    demo = run_demo("--item", "one", "--pixbuf", MAGENTA, "--item", "two", "--pixbuf", YELLOW)
    for name in ("one", "two"):
        demo.wait_line(rf"STATE {name} sni registered")
    start = demo.mark()
    desktop.stop_panel()
    for name in ("one", "two"):
        demo.wait_line(rf"STATE {name} xembed", after=start)
    desktop.start_panel()
    for name in ("one", "two"):
        demo.wait_line(rf"STATE {name} sni registered", after=start)
        demo.item(name)
    for color in (MAGENTA, YELLOW):
        locate_icon(desktop, color)
    desktop.screenshot("tray-after-panel-restart")
    # The XEmbed icons shown meanwhile are gone again.
    # (GTK keeps one tiny window of its own off the screen.)
    shown = [desktop.window_geometry(w) for w in our_windows(desktop, demo)]
    assert not [r for r in shown if r.width > 10], shown


def test_removed_item_leaves_the_watcher_and_the_panel(desktop, run_demo):
    demo = run_demo("--item", "stay", "--pixbuf", MAGENTA, "--item", "go", "--pixbuf", YELLOW)
    demo.item("stay"), demo.item("go")
    locate_icon(desktop, YELLOW)
    demo.send("remove go")
    desktop.wait_for_no_item(item_id("go"))
    wait_until(lambda: icon_gone(desktop, YELLOW), 30, "the removed icon to leave the panel")
    assert item_id("stay") in desktop.items_by_id()
    locate_icon(desktop, MAGENTA)
    # A new item of the same bookmark is a new registration, and it shows.
    demo.send("add go --pixbuf " + YELLOW)
    demo.item("go")
    locate_icon(desktop, YELLOW)


# ---------------------------------------------------------------- no watcher: XEmbed


@pytest.fixture(scope="module")
def xembed_demo(xembed_desktop):
    demo = TrayDemo(xembed_desktop, "--item", "legacy", "--pixbuf", MAGENTA, "--tooltip", "Legacy",
                    "--context-handler", "--item", "plain", "--pixbuf", CYAN)
    yield demo
    assert demo.stop() == 0


def test_without_a_watcher_the_xembed_tray_shows_the_items(xembed_desktop, xembed_demo):
    d, demo = xembed_desktop, xembed_demo
    for name in ("legacy", "plain"):
        demo.wait_line(rf"STATE {name} xembed")
    assert not demo.lines_matching(r"STATE .* sni registered")
    tray = d.wait_for_window(class_="trayer").geometry
    icon = locate_icon(d, MAGENTA, tray)
    d.screenshot("tray-xembed")
    geometry = demo.send("geometry legacy")[0].split()
    area = Rect(*map(int, geometry[2:6]))
    assert icon.inside(area) and area.inside(tray), (icon, area, tray)


@pytest.mark.parametrize("button, expect", [
    (1, "activate"),
    (2, "secondary"),
    (3, "context"),
])
def test_clicks_on_the_xembed_icon_are_anchored_below_it(xembed_desktop, xembed_demo, button, expect):
    d, demo = xembed_desktop, xembed_demo
    icon = locate_icon(d, MAGENTA, d.wait_for_window(class_="trayer").geometry)
    _, _, x, y, w, h = demo.send("geometry legacy")[0].split()
    start = demo.mark()
    d.click(*icon.center, button=button)
    # The point is the middle of the icon's bottom edge, where a popup would hang.
    demo.wait_line(rf"EVENT {expect} legacy {int(x) + int(w) // 2} {int(y) + int(h)}", after=start)


def ink_runs(values):
    """The (first, last) index of each run of true values."""
    runs, start = [], None
    for i, value in enumerate(list(values) + [False]):
        if value and start is None:
            start = i
        elif not value and start is not None:
            runs.append((start, i - 1))
            start = None
    return runs


def test_the_xembed_menu_draws_each_entry_symbol_before_its_label(xembed_desktop, xembed_demo):
    """The menu this process draws itself shows the symbol the exported menu names ("Open
    Browser" has one in the demo menu), before the label, with every label of the menu in one
    column. Read from a picture of the menu: each entry is a band of rows with something
    drawn on it."""
    d, demo = xembed_desktop, xembed_demo
    icon = locate_icon(d, CYAN, d.wait_for_window(class_="trayer").geometry)
    d.click(*icon.center, button=3)
    menu = wait_until(lambda: our_popup_menus(d, demo), 30, "tray_demo's menu")[0].geometry
    inner = Rect(menu.x + 2, menu.y + 2, menu.width - 4, menu.height - 4)

    def bands():
        shot = d.capture("tray-xembed-menu-symbols", inner)
        counts = {}
        for i in range(0, len(shot.rgb), 3):
            counts[shot.rgb[i:i + 3]] = counts.get(shot.rgb[i:i + 3], 0) + 1
        background = max(counts, key=counts.get)

        def inked(x, y):
            return max(abs(a - b) for a, b in zip(shot.pixel(x, y), background)) > 64

        rows = ink_runs(any(inked(x, y) for x in range(inner.x, inner.x + inner.width))
                        for y in range(inner.y, inner.y + inner.height))
        found = []
        for top, bottom in rows:
            if bottom - top < 6:
                continue  # the separator
            columns = ink_runs(any(inked(inner.x + x, inner.y + y) for y in range(top, bottom + 1))
                               for x in range(inner.width))
            found.append([(inner.x + a, inner.x + b) for a, b in columns])
        # Drawn, and the same twice: the menu has settled.
        return found if len(found) == 7 and found == bands.last else setattr(bands, "last", found)

    bands.last = None
    entries = wait_until(bands, 30, "the menu drawn")
    d.screenshot("tray-xembed-menu-symbols")
    label_starts = [columns[0][0] for columns in entries[1:]]
    symbol, after = entries[0][0], entries[0][1]
    # The others' labels start together, where the first entry's label starts after its
    # symbol; the symbol is about the size of a menu icon, and stands clear of the label.
    assert max(label_starts) - min(label_starts) <= 3, entries
    assert abs(after[0] - min(label_starts)) <= 3, entries
    assert 8 <= symbol[1] - symbol[0] + 1 <= 20 and after[0] - symbol[1] >= 3, entries
    # A screen reader still reads each entry by its label.
    tree = ProgramWindow(d, demo.proc.pid, "").tree()
    names = [n["name"] for n in tree if n["role"] in ("menu item", "check menu item") and n["showing"]]
    assert names[:2] == ["Open Browser", "Bookmarks"], names
    d.key("Escape")
    wait_until(lambda: not d.popup_menus(), 30, "the menu to close")


def test_xembed_right_click_without_a_handler_opens_the_menu(xembed_desktop, xembed_demo):
    d, demo = xembed_desktop, xembed_demo
    icon = locate_icon(d, CYAN, d.wait_for_window(class_="trayer").geometry)
    start = demo.mark()
    d.click(*icon.center, button=3)
    menu = wait_until(lambda: our_popup_menus(d, demo), 30, "tray_demo's menu")[0]
    d.screenshot("tray-xembed-menu")
    assert menu.geometry.y >= icon.y
    d.key("Down", "Return")
    demo.wait_line(r"EVENT menu plain Open Browser", after=start)
    wait_until(lambda: not d.popup_menus(), 30, "the menu to close")
