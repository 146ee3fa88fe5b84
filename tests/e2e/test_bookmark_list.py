"""The bookmarks manager of the real program, as a person (and a screen reader) meets it.

Each test starts `wrenlight` (see test_wrenlight.py) and opens "Bookmarks Manager" from its
tray menu. What is on screen is read the way assistive technology reads it, over AT-SPI
(accessibility_tree.py): the window's controls with their names, texts and places, which is
also where the pointer is sent to click them. The file chooser is GTK's own (no portal runs
on the test desktop) and is driven with the keyboard. What counts is what a person would
find: the window, the rows shown, the bookmarks file, the tray menu, the exported file.
"""

import json
import os
import time

import pytest

from test_wrenlight import WRENLIGHT, bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import ProgramWindow, Rect, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

TITLE = "Bookmarks Manager"
HEADERS = {"Title", "URL", "Actions"}


class Manager(ProgramWindow):
    """The program with its bookmarks manager window open."""

    def __init__(self, desktop, app):
        super().__init__(desktop, app.proc.pid, TITLE)
        self.app = app
        app.choose(TITLE)
        self.window = self.wait_window()

    def rows(self):
        """(title, address) of every row shown, top to bottom."""
        tree = self.tree()
        table = next(n for n in tree if n["window"] == TITLE and n["role"] != "panel" and n["name"] == "Bookmarks")
        x, y, w, h = table["rect"]
        labels = [n for n in tree if n["window"] == TITLE and n["role"] == "label" and n["showing"]
                  and n["text"] not in HEADERS and Rect(x, y, w, h).contains(n["rect"][0], n["rect"][1])]
        labels.sort(key=lambda n: (n["rect"][1], n["rect"][0]))
        texts = [n["text"] for n in labels]
        return list(zip(texts[0::2], texts[1::2]))

    def search_text(self):
        return self.node(role="text", name="Search bookmarks")["text"]


def read_file(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def menu_texts(app):
    return [n.text for n in app.menu().root().children if not n.is_separator]


# ---------------------------------------------------------------- the window


def test_the_manager_is_one_window_of_its_size_shown_again_as_it_was_left(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/", isPinned=False)])
    manager = Manager(desktop, app)
    window = manager.window
    assert (window.geometry.width, window.geometry.height) == (950, 500), window
    # Centred on the screen's work area (below the panel), not kept above other windows.
    screen_width, _ = desktop.screen_size()
    assert abs(window.geometry.x + window.geometry.width // 2 - screen_width // 2) <= 2, window
    assert "_NET_WM_STATE_ABOVE" not in desktop.run(["xprop", "-id", str(window.id), "_NET_WM_STATE"]).stdout

    # The keyboard is in the search field; every control has a name to be read out.
    search = manager.node(role="text", name="Search bookmarks")
    assert search["focused"], search
    buttons = manager.nodes(role="push button")
    assert len(buttons) == 3 + 8, buttons
    assert all(b["name"] for b in buttons), buttons
    assert {"Import", "Export", "+ New Bookmark", "Pin to main menu quick access",
            "Permanently delete this bookmark"} <= {b["name"] for b in buttons}
    desktop.screenshot("bookmark-list-window")

    desktop.type_text("alp")
    wait_until(lambda: manager.search_text() == "alp", 10, "the typed text in the search field")
    desktop.key("alt+F4")  # the window manager closes it
    wait_until(lambda: not manager.windows(TITLE), 20, "the manager to close")

    app.choose(TITLE)
    again = manager.wait_window()
    assert again.id == window.id and len(manager.windows(TITLE)) == 1
    assert manager.search_text() == "alp"


def test_typing_in_the_search_field_filters_the_rows(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha News", "https://alpha.example/"),
                               bookmark("b", "Beta Blog", "https://beta.example/"),
                               bookmark("c", "Gamma", "https://example.org/zeta")])
    manager = Manager(desktop, app)
    assert manager.rows() == [("Alpha News", "https://alpha.example/"), ("Beta Blog", "https://beta.example/"),
                              ("Gamma", "https://example.org/zeta")]
    desktop.type_text("BETA")
    wait_until(lambda: manager.rows() == [("Beta Blog", "https://beta.example/")], 10, "only Beta shown")
    desktop.key("ctrl+a")
    desktop.type_text("zeta")  # only in an address
    wait_until(lambda: manager.rows() == [("Gamma", "https://example.org/zeta")], 10, "only Gamma shown")
    desktop.screenshot("bookmark-list-filtered")


def test_a_rows_pin_switch_changes_the_file_and_the_tray_menu(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/", isPinned=False),
                               bookmark("b", "Beta", "https://beta.example/", isPinned=False)])
    assert "Beta" not in menu_texts(app)
    manager = Manager(desktop, app)
    pins = sorted(manager.nodes(role="push button", name="Pin to main menu quick access"),
                  key=lambda n: n["rect"][1])
    assert len(pins) == 2, pins
    manager.click(pins[1])
    wait_until(lambda: [b["isPinned"] for b in app.read_bookmarks()] == [False, True], 10,
               "Beta pinned in the bookmarks file")
    wait_until(lambda: "Beta" in menu_texts(app), 10, "Beta in the tray menu")
    assert "Alpha" not in menu_texts(app)
    # The row shows the new state: its switch now offers to unpin.
    unpin = manager.node(role="push button", name="Unpin from main menu")
    assert abs(unpin["rect"][1] - pins[1]["rect"][1]) <= 1, (unpin, pins)
    desktop.screenshot("bookmark-list-pinned")


def test_the_keyboard_reaches_every_control_and_opens_the_selected_row(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", desktop.url("/page.html"), isPinned=False),
                               bookmark("b", "Beta", desktop.url("/second.html"), isPinned=False)])
    manager = Manager(desktop, app)

    def focused():
        return [n["name"] for n in manager.tree() if n["focused"]]

    # Tab from the search field through the buttons to the table, then into the selected
    # row's buttons; Shift+Tab back to the table.
    for name in ["Import", "Export", "+ New Bookmark", "Bookmarks"]:
        desktop.key("Tab")
        wait_until(lambda: focused() == [name], 10, f"{name!r} to have the keyboard")
    desktop.key("Down", "Down")
    desktop.key("Tab")
    pin = wait_until(lambda: [n for n in manager.tree() if n["focused"]], 10, "a row button focused")[0]
    assert pin["name"] == "Pin to main menu quick access", pin
    beta = manager.node(role="label", text="Beta")
    assert abs((pin["rect"][1] + pin["rect"][3] // 2) - (beta["rect"][1] + beta["rect"][3] // 2)) <= 2, (pin, beta)
    desktop.key("shift+Tab")
    wait_until(lambda: focused() == ["Bookmarks"], 10, "the table to have the keyboard again")
    # Return opens the selected row's bookmark in the popover below the tray icon.
    desktop.reset_fixture()
    desktop.key("Return")
    wait_until(lambda: desktop.requests_for("/second.html"), 30, "Beta's page to be asked for")
    popover = wait_until(lambda: [w.geometry for w in app.windows() if w.name != TITLE], 20, "the popover")[0]
    assert popover.y <= app.panel.y + app.panel.height + 4, popover
    assert popover.x <= app.icon.center[0] < popover.x + popover.width, (popover, app.icon)


def test_a_long_list_opens_at_its_first_rows_and_end_shows_the_last(desktop, wrenlight):
    count = 300
    app = wrenlight(bookmarks=[bookmark(f"b{n}", f"Bookmark {n:03}", f"https://b{n}.example/", isPinned=False)
                               for n in range(count)])
    manager = Manager(desktop, app)
    shown = wait_until(lambda: manager.rows() or None, 10, "the rows")
    # The view is filled from the first bookmark on, one row under the other.
    assert shown == [(f"Bookmark {n:03}", f"https://b{n}.example/") for n in range(len(shown))], shown
    assert 8 <= len(shown) < 20, shown
    desktop.key("Tab", "Tab", "Tab", "Tab")  # past the three buttons to the table
    wait_until(lambda: [n["name"] for n in manager.tree() if n["focused"]] == ["Bookmarks"], 10,
               "the table to have the keyboard")
    desktop.key("End")
    last = [(f"Bookmark {n:03}", f"https://b{n}.example/") for n in range(count - len(shown) + 1, count)]
    wait_until(lambda: manager.rows()[-len(last):] == last, 10, "the last rows in view")
    desktop.screenshot("bookmark-list-end")


# ---------------------------------------------------------------- the editor


def test_new_bookmark_with_a_typed_address_adds_a_record_at_the_end(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/")])
    manager = Manager(desktop, app)
    manager.click(manager.node(role="push button", name="+ New Bookmark"))
    texts = manager.message("Add New Bookmark")
    assert "Enter details below:" in texts, texts
    dialog = wait_until(lambda: [n for n in manager.tree() if n["role"] == "alert" and n["showing"]], 20,
                        "the editor")[0]
    title_field = manager.node(window=dialog["window"], role="text", name="Title:")
    assert title_field["focused"], title_field
    desktop.screenshot("bookmark-editor-add")
    # Tab to the address, type it, and Return adds the bookmark.
    desktop.key("Tab")
    desktop.type_text("news.example/today")
    desktop.key("Return")
    wait_until(lambda: len(app.read_bookmarks()) == 2, 15, "the new bookmark in the file")
    made = app.read_bookmarks()[-1]
    assert (made["title"], made["url"], made["menubarIconSize"], made["isAlwaysOnTop"], made["isPinned"]) == (
        "news.example/today", "news.example/today", 15, True, False), made
    assert "userAgent" not in made and "sfSymbolName" not in made, made
    wait_until(lambda: manager.rows()[-1] == ("news.example/today", "news.example/today"), 10, "the new row")


def test_escape_in_the_editor_changes_nothing(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/")])
    before = read_file(app.bookmarks_file)
    manager = Manager(desktop, app)
    manager.click(manager.node(role="push button", name="Edit bookmark name or URL"))
    manager.message("Edit Bookmark")
    desktop.type_text("Renamed")
    desktop.screenshot("bookmark-editor-edit")
    desktop.key("Escape")
    wait_until(lambda: not [n for n in manager.tree() if n["role"] == "alert" and n["showing"]], 20,
               "the editor to close")
    time.sleep(1)  # room for a save that should not come
    assert read_file(app.bookmarks_file) == before


def test_an_address_too_long_for_the_editor_saved_untouched_stays_whole(desktop, wrenlight):
    """GTK's entries hold 65,535 characters; an address longer than that (state-carrying
    addresses exist) is shown cut with a note, and kept whole unless it is edited."""
    address = "https://alpha.example/?state=" + "s" * 70_000
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", address)])
    manager = Manager(desktop, app)
    manager.click(manager.node(role="push button", name="Edit bookmark name or URL"))
    manager.message("Edit Bookmark")
    wait_until(lambda: [n for n in manager.tree() if n["role"] == "label" and n["showing"]
                        and n["text"].startswith("This address is too long to edit here")], 20,
               "the note under the address")
    desktop.screenshot("bookmark-editor-too-long")
    # The title is changed, the address is not.
    desktop.type_text(" renamed")
    save = wait_until(lambda: [n for n in manager.tree() if n["role"] == "push button" and n["name"] == "Save"
                               and n["showing"]], 20, "the editor's Save button")[0]
    manager.click(save)
    saved = wait_until(lambda: (lambda b: b if b[0]["title"] != "Alpha" else None)(
        json.loads(read_file(app.bookmarks_file))["bookmarks"]), 30, "the edit saved")
    assert saved[0]["url"] == address


# ---------------------------------------------------------------- export and import


def chooser(manager, title):
    """GTK's file chooser with `title`, once it has the keyboard."""
    desktop = manager.desktop
    found = wait_until(lambda: manager.windows(title), 30, f"the {title!r} chooser")[0]
    return wait_until(lambda: desktop.active_window() == found.id and found, 30, f"the {title!r} chooser active")


def accept(manager, title):
    """Return in the chooser until it takes it: the chooser reads a typed path on its own time
    (it completes it from the folders it loads), and a Return before that is lost."""
    wait_until(lambda: not manager.windows(title) or manager.desktop.key("Return"), 40,
               f"the {title!r} chooser to take the path", interval=5.0)


def dismiss(manager, heading):
    # The message is modal for the manager window; Return presses its only button.
    manager.desktop.key("Return")
    wait_until(lambda: heading not in [n["text"] for n in manager.tree() if n["role"] == "label"], 20,
               f"the message {heading!r} to close")


def test_export_writes_every_bookmark_pretty_printed_where_the_chooser_says(desktop, wrenlight, tmp_path):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/", userAgent="Agent/1"),
                               bookmark("b", "Beta", "https://beta.example/")])
    target = tmp_path / "exported" / "backup.json"
    target.parent.mkdir()
    manager = Manager(desktop, app)
    desktop.type_text("beta")  # a search shows one row; the export holds both
    wait_until(lambda: len(manager.rows()) == 1, 10, "the search")
    manager.click(manager.node(role="push button", name="Export"))
    save = chooser(manager, "Export Bookmarks")
    name = manager.node(window="Export Bookmarks", role="text", focused=True)
    assert name["text"] == "bookmarks_backup.json", name
    desktop.screenshot("bookmark-list-export-chooser")
    desktop.key("ctrl+a")
    desktop.type_text(str(target))
    accept(manager, "Export Bookmarks")
    texts = manager.message("Export Successful")
    assert "Your bookmarks have been saved as a JSON file." in texts, (texts, save)
    written = read_file(target)
    assert json.loads(written)["bookmarks"] == app.read_bookmarks()
    assert written.startswith('{\n  "bookmarks": [\n    {\n      "id": "a",'), written[:80]
    dismiss(manager, "Export Successful")
    assert sorted(os.listdir(target.parent)) == ["backup.json"]


def test_export_to_a_name_whose_json_file_exists_asks_first_and_cancel_shows_the_chooser_again(
        desktop, wrenlight, tmp_path):
    """A name typed without ".json" is saved with it, so the chooser never asked about that
    file: the program asks itself, and the chooser comes back when the user declines."""
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/")])
    target = tmp_path / "exported" / "backup.json"
    target.parent.mkdir()
    target.write_text("kept", encoding="utf-8")
    manager = Manager(desktop, app)
    heading = "A file named “backup.json” already exists. Do you want to replace it?"
    for answer in ("Escape", "Replace"):
        manager.click(manager.node(role="push button", name="Export"))
        chooser(manager, "Export Bookmarks")
        desktop.key("ctrl+a")
        desktop.type_text(str(target.with_suffix("")))
        accept(manager, "Export Bookmarks")
        texts = manager.message(heading)
        assert "The file already exists in “exported”. Replacing it will overwrite its contents." in texts, texts
        if answer == "Escape":
            desktop.key("Escape")  # "Cancel", the default
            chooser(manager, "Export Bookmarks")
            name = manager.node(window="Export Bookmarks", role="text", focused=True)
            assert name["text"] == "backup.json", name
            desktop.key("Escape")
            wait_until(lambda: not manager.windows("Export Bookmarks"), 20, "the chooser to close")
            assert read_file(target) == "kept"
        else:
            manager.click(wait_until(lambda: [n for n in manager.tree() if n["role"] == "push button"
                                              and n["name"] == "Replace" and n["showing"]], 20,
                                     "the Replace button")[0])
            manager.message("Export Successful")
            dismiss(manager, "Export Successful")
            assert json.loads(read_file(target))["bookmarks"] == app.read_bookmarks()


def import_file(manager, path):
    manager.click(manager.node(role="push button", name="Import"))
    chooser(manager, "Import Bookmarks")
    # A typed "/" opens the chooser's location field.
    manager.desktop.type_text(str(path))
    accept(manager, "Import Bookmarks")


def test_import_adds_a_new_record_and_replaces_a_known_one(desktop, wrenlight, tmp_path):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/"),
                               bookmark("b", "Beta", "https://beta.example/")])
    document = tmp_path / "import.json"
    document.write_text(json.dumps({"bookmarks": [
        bookmark("b", "Beta renamed", "https://beta.example/new"),
        bookmark("n", "Newcomer", "https://new.example/"),
    ]}), encoding="utf-8")
    manager = Manager(desktop, app)
    import_file(manager, document)
    texts = manager.message("Import Successful")
    assert "Bookmarks have been imported successfully." in texts, texts
    desktop.screenshot("bookmark-list-imported")
    assert [(b["id"], b["title"]) for b in app.read_bookmarks()] == [
        ("a", "Alpha"), ("b", "Beta renamed"), ("n", "Newcomer")]
    dismiss(manager, "Import Successful")
    wait_until(lambda: [t for t, _ in manager.rows()] == ["Alpha", "Beta renamed", "Newcomer"], 10,
               "the imported rows")
    # The tray menu follows too (all three are pinned).
    wait_until(lambda: {"Beta renamed", "Newcomer"} <= set(menu_texts(app)), 10, "the menu to follow")


def test_a_malformed_file_shows_import_failed_and_changes_nothing(desktop, wrenlight, tmp_path):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/")])
    before = read_file(app.bookmarks_file)
    document = tmp_path / "broken.json"
    document.write_text('{"bookmarks": [{"id": "x", "title": "no address"}]}', encoding="utf-8")
    manager = Manager(desktop, app)
    import_file(manager, document)
    texts = manager.message("Import Failed")
    assert "The file could not be read. Please check the format." in texts, texts
    desktop.screenshot("bookmark-list-import-failed")
    dismiss(manager, "Import Failed")
    assert read_file(app.bookmarks_file) == before
    assert manager.rows() == [("Alpha", "https://alpha.example/")]


# ---------------------------------------------------------------- a long title


def test_a_ten_megabyte_title_opens_the_manager_quickly_at_its_own_size(desktop, wrenlight):
    huge = "w" * (10 << 20)
    app = wrenlight(bookmarks=[bookmark("h", huge, "https://huge.example/"),
                               bookmark("b", "Beta", "https://beta.example/", isPinned=False)])
    started = time.monotonic()
    manager = Manager(desktop, app)
    # It took about 50 s while the row measured the whole title; a loaded machine still opens
    # it well within this.
    assert time.monotonic() - started < 10
    window = manager.window
    screen_width, _ = desktop.screen_size()
    assert (window.geometry.width, window.geometry.height) == (950, 500), window
    assert window.geometry.width <= screen_width, window
    # The row shows the cut title, and the tray menu answers while the manager is open.
    assert ("w" * 100 + "...", "https://huge.example/") in manager.rows()
    assert "w" * 100 + "..." in menu_texts(app)
