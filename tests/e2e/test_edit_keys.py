"""The editing keys (Ctrl+Z, Shift+Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A) in the real program.

Whatever has the keyboard gets each key first and only once: a web page's own script (its
undo, its paste, its select-all), in the popover or in a window of its own; the browser's
editing in a plain text area; GTK's in a text field. The program adds only what nothing
took and GTK or WebKit binds to no key: undo and redo, from its text fields' own history or
the page's. The page tells the fixture server what it met (fixtures/edit-keys.html); the
program's fields are read over AT-SPI, as a screen reader reads them. The main menu's
entries that run an action keep their keys before anything else; that is seen with
programs/platform_probe, whose main menu has such entries besides the editing ones.
"""

import os
import time

import pytest

from test_platform_backend import folders, show_web_popover, start_probe  # noqa: F401 (fixtures)
from test_wrenlight import TOOLBAR_ROW_Y, WRENLIGHT, bookmark, web_area, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import ProgramWindow, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

FRAME = "edit-keys"
KEYS = ["ctrl+z", "ctrl+shift+z", "ctrl+x", "ctrl+c", "ctrl+v", "ctrl+a"]
# What the page's editor does itself, one for each key.
OWN = ["undo", "redo", "selectall", "cut", "copy", "paste"]


def page_report(desktop):
    return desktop.media_report(FRAME) or {}


def wait_page(desktop, what, check):
    """The page's report once `check` holds for it."""
    return wait_until(lambda: (lambda r: check(r) and r)(page_report(desktop)), 30, what)


def latest_report(desktop, what, check):
    """A report the page made after all it has met so far (it reports every 300 ms), once
    `check` holds for it: one that overtook an earlier one on its way does not count."""
    moment = time.time()
    return wait_page(desktop, what, lambda r: r["at"] > moment + 0.5 and check(r))


def key_counts(report, where):
    """How often the page met each editing key in `where` ("editor", "plain")."""
    return {k: int(report.get(f"{where}:{k}", 0)) for k in KEYS}


def focus(desktop, x, y, element):
    """Clicks into the page's `element` ("editor", "plain") and waits until it has the focus."""
    desktop.click(x, y)
    wait_page(desktop, f"the focus in the {element}", lambda r: r.get("focus") == element)


def show_bookmark(desktop, app, title, id_, where):
    """Shows the pinned bookmark in the popover (from the tray menu) or in a window of its own
    (from its own tray item, as it prefers); where it shows."""
    if where == "popover":
        app.choose(title, title)
        return app.popover()
    desktop.wait_for_item("wrenlight-" + id_).activate(*app.icon.center)
    return wait_until(lambda: [w for w in app.windows() if w.name == title], 30, "the page's window")[0].geometry


def open_page(desktop, app, where):
    """Shows the page's bookmark where `where` says; where it shows."""
    shown = show_bookmark(desktop, app, "Edit Keys", "keys", where)
    wait_page(desktop, "the page loaded", lambda r: r.get("editor") == "Editor text")
    app.page_shown(f"edit-keys-page-{where}", shown)
    return shown


@pytest.mark.parametrize("where", ["popover", "window"])
def test_a_page_gets_each_editing_key_once_and_its_own_handling_wins(desktop, wrenlight, where):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[bookmark("keys", "Edit Keys", desktop.url("/edit-keys.html"),
                                        isAddedToMenuBar=where == "window", prefersDetached=where == "window",
                                        isAlwaysOnTop=where == "popover")])
    area = web_area(open_page(desktop, app, where))

    # The editor: copy puts its own text on the clipboard, and its paste handler gets that.
    focus(desktop, area.x + area.width // 2, area.y + 120, "editor")
    for key in ["ctrl+c", "ctrl+v", "ctrl+x", "ctrl+a", "ctrl+z", "ctrl+shift+z"]:
        desktop.key(key)
    wait_page(desktop, "the editor's own handling of every key",
              lambda r: all(int(r.get(f"own:{k}", 0)) for k in OWN))
    report = latest_report(desktop, "the editor's last report", lambda r: True)
    desktop.screenshot(f"edit-keys-editor-{where}")
    assert key_counts(report, "editor") == {k: 1 for k in KEYS}, report
    assert all(report[f"own:{k}"] == "1" for k in OWN), report
    # Nothing of the browser's own: the text stays, no selection, the paste came once.
    assert (report["editor"], report["pasted"], report["selection"]) == (
        "Editor text", "copied by the editor|", ""), report

    # The text area: the browser's own cut, paste, undo and redo.
    focus(desktop, area.x + area.width // 2, area.y + 360, "plain")
    desktop.type_text("hello world")
    wait_page(desktop, "the typed text", lambda r: r.get("plain") == "hello world")
    steps = [(["ctrl+a"], "hello world"), (["ctrl+x"], ""), (["ctrl+v"], "hello world"),
             (["ctrl+a", "ctrl+c", "End", "ctrl+v"], "hello worldhello world"),
             (["ctrl+z"], "hello world"), (["ctrl+z"], ""), (["ctrl+shift+z"], "hello world")]
    for keys, text in steps:
        desktop.key(*keys)
        wait_page(desktop, f"{text!r} after {keys}", lambda r, text=text: r.get("plain") == text)
    report = latest_report(desktop, "the last report", lambda r: r.get("plain") == "hello world")
    desktop.screenshot(f"edit-keys-text-area-{where}")
    assert key_counts(report, "plain") == {"ctrl+z": 2, "ctrl+shift+z": 1, "ctrl+x": 1, "ctrl+c": 1,
                                           "ctrl+v": 2, "ctrl+a": 2}, report
    # The editor met none of them.
    assert key_counts(report, "editor") == {k: 1 for k in KEYS}, report


# ---------------------------------------------------------------- the program's text fields

# Each place gives the field, with the keyboard, as a reader of its text and what ends the
# dialog it is in.
#
# The keys pressed (or, after "type ", the text typed) and the field's text after them. Typing
# up to a new word is one step of the undo history, so is each cut and paste; a key that ran
# twice (a paste done by GTK and once more by the program, a second undo) would leave another
# text. The steps never go back past the typing, so the field's first text does not matter.
FIELD_STEPS = [
    (["ctrl+a", "type alpha beta"], "alpha beta"),
    (["ctrl+a", "ctrl+x"], ""),
    (["ctrl+v"], "alpha beta"),
    (["ctrl+v"], "alpha betaalpha beta"),
    (["ctrl+z"], "alpha beta"),
    (["ctrl+z"], ""),
    (["ctrl+z"], "alpha beta"),
    (["ctrl+z"], "alpha "),
    (["ctrl+shift+z"], "alpha beta"),
    (["ctrl+shift+z"], ""),
    (["ctrl+z"], "alpha beta"),
    (["ctrl+a", "ctrl+c", "End", "ctrl+v"], "alpha betaalpha beta"),
    (["ctrl+z"], "alpha beta"),
]


def dismiss(reader):
    """Escape answers the open dialog (with its Cancel), which the program waits for."""
    reader.desktop.key("Escape")
    wait_until(lambda: not reader.alerts(), 30, "the dialog to close")


def address_field(desktop, app):
    """The browser view's address field, in the popover (a window without a title)."""
    app.choose("Edit Keys", "Edit Keys")
    popover = app.popover()
    app.page_shown("edit-keys-address-page", popover)
    reader = ProgramWindow(desktop, app.proc.pid, "")
    desktop.click(popover.x + popover.width // 2, popover.y + TOOLBAR_ROW_Y)
    reader.node(window="", role="text", focused=True)
    return lambda: reader.node(window="", role="text")["text"], lambda: None


def bookmark_editor(desktop, app):
    """The title field of the bookmark editor, a dialog that waits for its answer."""
    from test_bookmark_list import Manager

    manager = Manager(desktop, app)
    manager.click(manager.node(role="push button", name="+ New Bookmark"))
    manager.message("Add New Bookmark")
    dialog = wait_until(lambda: [n for n in manager.tree() if n["role"] == "alert" and n["showing"]], 30,
                        "the editor")[0]["window"]
    manager.node(window=dialog, role="text", name="Title:", focused=True)
    return (lambda: manager.node(window=dialog, role="text", name="Title:")["text"],
            lambda: dismiss(manager))


def settings_field(desktop, app):
    """The home page field of the settings window, an ordinary window."""
    from test_settings import Settings

    settings = Settings(desktop, app)
    settings.click(settings.field())
    settings.node(role="text", name="Home Page:", focused=True)
    return lambda: settings.field()["text"], lambda: None


def custom_icon_field(desktop, app):
    """The symbol field of the custom icon dialog (from the bookmark's own tray item), which
    also waits for its answer."""
    desktop.wait_for_item("wrenlight-keys").menu().click("Change Custom Icon...")
    reader = ProgramWindow(desktop, app.proc.pid, "Change Custom Icon")
    texts = reader.message("Change Custom Icon")
    assert "Enter an Emoji, SF Symbol name, or an Icon URL:" in texts, texts
    dialog = wait_until(lambda: [n for n in reader.tree() if n["role"] == "alert" and n["showing"]], 30,
                        "the dialog")[0]["window"]

    def symbol_field():
        fields = sorted(reader.nodes(window=dialog, role="text"), key=lambda n: n["rect"][1])
        assert len(fields) == 2, fields
        return fields[0]

    reader.click(symbol_field())
    wait_until(lambda: symbol_field()["focused"], 30, "the symbol field to have the keyboard")
    return lambda: symbol_field()["text"], lambda: dismiss(reader)


@pytest.mark.parametrize("place", [address_field, bookmark_editor, settings_field, custom_icon_field],
                         ids=["address-field", "bookmark-editor", "settings", "custom-icon"])
def test_editing_keys_in_a_text_field_cut_copy_paste_undo_and_redo_once_each(desktop, wrenlight, place):
    app = wrenlight(bookmarks=[bookmark("keys", "Edit Keys", desktop.url("/edit-keys.html"),
                                        isAddedToMenuBar=place is custom_icon_field)])
    text, finish = place(desktop, app)
    for keys, want in FIELD_STEPS:
        for key in keys:
            if key.startswith("type "):
                desktop.type_text(key[len("type "):])
            else:
                desktop.key(key)
        wait_until(lambda want=want: text() == want, 30, f"{want!r} in the field after {keys}")
    desktop.screenshot(f"edit-keys-{place.__name__}")
    finish()


# ---------------------------------------------------------------- the main menu's other keys


def test_main_menu_entries_with_an_action_keep_their_keys_and_editing_keys_still_reach_the_page(
        desktop, start_probe):
    probe = start_probe()
    probe.send("main-menu")
    popover = show_web_popover(probe)
    desktop.reset_fixture()
    probe.load(desktop.url("/edit-keys.html"))
    wait_page(desktop, "the page loaded", lambda r: r.get("editor") == "Editor text")

    # Below the probe's label: the editor, then the text area.
    focus(desktop, popover.x + popover.width // 2, popover.y + 150, "editor")
    start = probe.mark()
    desktop.key("ctrl+o", "ctrl+shift+r", "ctrl+z")
    wait_page(desktop, "the editor's own undo", lambda r: r.get("own:undo") == "1")
    report = latest_report(desktop, "the editor's last report", lambda r: True)
    assert probe.lines_matching(r"MENU main .*", after=start) == ["MENU main Open Page", "MENU main Reload All"]
    # The page never met the keys the menu took.
    assert {k: v for k, v in report.items() if k.startswith("editor:")} == {"editor:ctrl+z": "1"}, report

    focus(desktop, popover.x + popover.width // 2, popover.y + 360, "plain")
    desktop.type_text("probe text")
    wait_page(desktop, "the typed text", lambda r: r.get("plain") == "probe text")
    desktop.key("ctrl+a", "ctrl+x")
    wait_page(desktop, "the text cut", lambda r: r.get("plain") == "")
    desktop.key("ctrl+z")
    wait_page(desktop, "the cut undone", lambda r: r.get("plain") == "probe text")
    desktop.screenshot("edit-keys-probe")
