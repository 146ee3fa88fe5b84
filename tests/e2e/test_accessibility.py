"""The real program as a screen reader meets it: every control named, labels tied to their
fields, tool tips where the program gives them, and tray menus that read as they show.

Each test starts `wrenlight` (see test_wrenlight.py) and reads its windows over AT-SPI, as
assistive technology reads them (`ProgramWindow` in wl_e2e.py, accessibility_tree.py; GTK
hands a control's tool tip to AT-SPI as its description). The tray item and its menus are
read over D-Bus, as a panel reads them and hands them on: the item's title, each entry's
label and its "accessible-desc". The panel's menu of the item is walked with the keys and
heard as a screen reader hears it, from the focus events on the accessibility bus
(accessibility_focus.py); the menu this process pops up itself (a middle click on the item)
is read over AT-SPI.
"""

import json
import os

import pytest

from test_bookmark_list import Manager
from test_settings import Settings
from test_wrenlight import WRENLIGHT, bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import HERE, PYTHON, DriverProcess, ProgramWindow, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

# The toolbar from left to right: each button's name and tool tip ("" for none).
TOOLBAR = [("Back", ""), ("Forward", ""), ("Home", "Go to Bookmark Home"),
           ("Pin to Quick Access", "Pin to Quick Access"), ("Add to Menubar", "Add to Menubar"),
           ("Add Bookmark", "Bookmark current page"), ("Reload", "")]
ADDRESS_FIELD = "Enter URL or select a bookmark"
BUTTONS = ("push button", "toggle button")
TOOLBAR_BAND = 40
EDITOR_FIELDS = {
    "text": ["Title:", "URL:", "Custom Icon: Emoji(\U0001F680), SF Symbol(safari), or Text (WB):",
             "OR Custom Icon URL (PNG/JPG):"],
    "combo box": ["Icon Size in Menubar:", "Browser Agent:"],
}
ICON_DIALOG_FIELDS = {
    "text": ["Emoji or SF Symbol (e.g. \U0001F680, safari):", "OR Icon URL (PNG/SVG):"],
    "combo box": ["Icon Size:"],
}


def buttons(nodes):
    return [n for n in nodes if n["role"] in BUTTONS]


def assert_every_button_named(nodes, where):
    found = buttons(nodes)
    assert found, f"no buttons in {where}"
    assert all(n["name"].strip() for n in found), (where, [(n["role"], n["name"], n["rect"]) for n in found])


def shown_alert(window):
    """The alert shown now (its nodes), once there is one."""
    def one():
        tree = window.tree()
        names = {n["window"] for n in tree if n["role"] == "alert" and n["showing"]}
        return [n for n in tree if n["window"] in names and n["showing"]] if len(names) == 1 else None

    return wait_until(one, 30, "an alert")


def assert_fields_labelled(nodes, fields, where):
    """Each field of `fields` ({role: [label, ...]}) is there, named and labelled by its label."""
    for role, labels in fields.items():
        shown = {n["name"]: n for n in nodes if n["role"] == role}
        for label in labels:
            assert label in shown, (where, label, sorted(shown))
            assert shown[label]["labelled_by"] == [label], (where, shown[label])


def close_alert(window, heading):
    window.desktop.key("Escape")
    wait_until(lambda: heading not in [n["text"] for n in window.tree() if n["role"] == "label"], 30,
               f"the alert {heading!r} to close")


# ---------------------------------------------------------------- the popover


def test_the_toolbar_names_every_button_and_keeps_the_names_as_its_symbols_change(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", desktop.url("/page.html"))])
    app.choose("Alpha", "Alpha")
    popover_window = wait_until(app.windows, 30, "the popover")[0]
    # The popover is a window without a title.
    popover = ProgramWindow(desktop, app.proc.pid, "")
    top = popover_window.geometry.y

    def toolbar():
        shown = [n for n in popover.nodes() if n["rect"] and n["rect"][1] < top + TOOLBAR_BAND]
        return sorted(buttons(shown), key=lambda n: n["rect"][0]), [n for n in shown if n["role"] == "text"]

    row, fields = wait_until(lambda: (lambda r: r if len(r[0]) == len(TOOLBAR) else None)(toolbar()), 30,
                             "the toolbar's buttons")
    assert [(n["name"], n["description"]) for n in row] == TOOLBAR, row
    assert [f["name"] for f in fields] == [ADDRESS_FIELD], fields
    desktop.screenshot("accessibility-toolbar", popover_window.geometry)

    # Unpinning the page changes the pin's symbol; its name and tool tip stay.
    pin = next(n for n in row if n["name"] == "Pin to Quick Access")
    popover.click(pin)
    wait_until(lambda: not app.read_bookmarks()[0]["isPinned"], 30, "Alpha unpinned in the bookmarks file")
    again, _ = toolbar()
    assert [(n["name"], n["description"]) for n in again] == TOOLBAR, again


# ---------------------------------------------------------------- the bookmarks manager and its dialogs


def test_the_bookmarks_manager_its_rows_and_its_dialogs_name_every_control(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/", isPinned=False),
                               bookmark("b", "Beta", "https://beta.example/", openInSystemBrowser=True)])
    manager = Manager(desktop, app)
    shown = manager.nodes()
    assert_every_button_named(shown, "the bookmarks manager")
    # The row buttons show only symbols: each is read by its tool tip.
    rows = [n for n in buttons(shown) if n["name"] not in ("Import", "Export", "+ New Bookmark")]
    assert len(rows) == 2 * 8, rows
    assert all(n["description"] == n["name"] for n in rows), rows
    assert {"Pin to main menu quick access", "Always open in system browser", "Open inside app",
            "Edit bookmark name or URL", "Permanently delete this bookmark"} <= {n["name"] for n in rows}

    # The editor: every field named by the label above it, every button named.
    manager.click(manager.node(role="push button", name="+ New Bookmark"))
    manager.message("Add New Bookmark")
    editor = shown_alert(manager)
    assert_every_button_named(editor, "the bookmark editor")
    assert_fields_labelled(editor, EDITOR_FIELDS, "the bookmark editor")
    assert [n["name"] for n in editor if n["role"] == "check box"] == ["Open in System Default Browser"]
    desktop.screenshot("accessibility-bookmark-editor")
    close_alert(manager, "Add New Bookmark")

    # The question before a delete.
    delete = next(n for n in rows if n["name"] == "Permanently delete this bookmark")
    manager.click(delete)
    question = shown_alert(manager)
    assert_every_button_named(question, "the delete question")
    heading = next(n["text"] for n in question if n["role"] == "label" and n["text"])
    close_alert(manager, heading)
    assert len(app.read_bookmarks()) == 2


def test_the_custom_icon_dialog_labels_its_fields(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("i", "Iconic", "https://iconic.example/", isAddedToMenuBar=True)])
    item = desktop.wait_for_item("wrenlight-i", timeout=30)
    item.menu().click("Change Custom Icon...")
    window = ProgramWindow(desktop, app.proc.pid, "Change Custom Icon")
    window.message("Change Custom Icon")
    dialog = shown_alert(window)
    assert_every_button_named(dialog, "the custom icon dialog")
    assert_fields_labelled(dialog, ICON_DIALOG_FIELDS, "the custom icon dialog")
    desktop.screenshot("accessibility-custom-icon-dialog")
    close_alert(window, "Change Custom Icon")


# ---------------------------------------------------------------- the settings and about windows


def test_the_settings_window_its_questions_and_the_about_window_name_every_control(desktop, wrenlight):
    app = wrenlight(bookmarks=[])
    settings = Settings(desktop, app)
    shown = settings.nodes()
    assert_every_button_named(shown, "the settings window")
    assert [n["name"] for n in shown if n["role"] == "check box"] == ["Launch at login"]
    assert [n["name"] for n in shown if n["role"] == "text"] == ["Home Page:"]

    settings.press("Clear Cache")
    question = shown_alert(settings)
    assert_every_button_named(question, "the question before clearing the cache")
    settings.answer(next(n["text"] for n in question if n["role"] == "label" and n["text"]), "Escape")
    settings.close()

    app.choose("About")
    about = ProgramWindow(desktop, app.proc.pid, "About")
    about.wait_window()
    shown = wait_until(lambda: (lambda s: s if buttons(s) else None)(about.nodes()), 30, "the about window's buttons")
    assert_every_button_named(shown, "the about window")
    assert sorted(n["name"] for n in buttons(shown)) == ["OK", "Visit Website"]


# ---------------------------------------------------------------- the tray


def test_the_tray_item_and_its_menus_read_as_they_show(desktop, wrenlight):
    untitled = desktop.url("/second.html")
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", desktop.url("/page.html")),
                               bookmark("u", "", untitled),
                               bookmark("r", "Read_me", desktop.url("/page.html"), isAddedToMenuBar=True)])
    # The main item shows only a picture; it goes by "Browser".
    assert app.item.get("Title") == "Browser"

    # The exported menu: every entry says what it is, by its label or else its description.
    root = app.menu().root()
    entries = [n for n in root.walk() if n is not root and not n.is_separator]
    assert all(n.text or n.props.get("accessible-desc") for n in entries), root.outline()
    pinned = [n for n in root.children if not n.is_separator][3:6]
    assert [(n.text, n.props.get("accessible-desc")) for n in pinned] == [
        ("Alpha", None), ("", untitled), ("Read_me", "Read_me")], root.outline()
    assert pinned[2].label == "Read__me"
    for parent in pinned:
        # The entry that opens the bookmark reads as its parent; the system browser entry's
        # title says what its symbol means, and no description repeats it.
        first, _, system = parent.children
        assert (first.text, first.props.get("accessible-desc")) == (parent.text, parent.props.get("accessible-desc"))
        assert (system.text, system.props.get("accessible-desc")) == ("Open in System Browser", None)
        assert system.icon_name

    # A bookmark's own item names its menu's entries by their labels.
    item = desktop.wait_for_item("wrenlight-r", timeout=30)
    context = item.menu().root()
    assert all(n.text for n in context.walk() if n is not context and not n.is_separator), context.outline()

    # The panel's menu, built by the panel from the exported one, walked down with the keys:
    # each entry is announced as it gets the focus.
    focus = DriverProcess(desktop, [PYTHON, os.path.join(HERE, "accessibility_focus.py")], "accessibility-focus")
    try:
        desktop.click(*app.icon.center)
        wait_until(desktop.popup_menus, 30, "the panel's menu of the item")
        heard = []
        for _ in range(8):
            start = focus.mark()
            desktop.key("Down")
            line = focus.wait_line(r'FOCUS (\{.*"selected": true.*\})', after=start)
            heard.append(json.loads(line.group(1)))
        desktop.key("Escape")
        wait_until(lambda: not desktop.popup_menus(), 30, "the panel's menu to close")
    finally:
        focus.stop()
    assert [h["name"] for h in heard] == ["Open Browser", "Bookmarks Manager", "Alpha", untitled, "Read_me",
                                          "Settings...", "About", "Quit"], heard
    assert all(h["pid"] != app.proc.pid for h in heard), heard

    # The menu this process pops up itself, as a screen reader reads it.
    app.item.secondary_activate(*app.icon.center)
    wait_until(desktop.popup_menus, 30, "the program's own menu")
    own = ProgramWindow(desktop, app.proc.pid, "")

    def menu_names():
        names = [n["name"] for n in own.nodes() if n["role"] in ("menu item", "menu", "check menu item")
                 and n["depth"] > 1]
        return names if len(names) == 9 else None

    names = wait_until(menu_names, 30, "the entries of the program's own menu")
    assert names == ["Open Browser", "Bookmarks Manager", "Pinned Quick Access:", "Alpha", untitled, "Read_me",
                     "Settings...", "About", "Quit"], names
    desktop.screenshot("accessibility-own-menu")
    desktop.key("Escape")
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
