"""The settings window of the real program, as a person (and a screen reader) meets it.

Each test starts `wrenlight` (see test_wrenlight.py) and opens "Settings..." from its tray
menu. The window is read over AT-SPI (`ProgramWindow` in wl_e2e.py), which is also where the
pointer is sent to click its controls; its alerts are answered with the keyboard, as they
give the keyboard to their default button. What counts is what a person would find: the
window and where it stays, the page the browser shows, the cookies a site gets back, the
program's settings file and its autostart entry.
"""

import os
import re

import pytest
from gi.repository import GLib

from test_wrenlight import WRENLIGHT, bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import ProgramWindow, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

TITLE = "Settings"
ROW_LABELS = ["General:", "Home Page:", "Site Permissions:", "Web Cache:", "Factory Reset:"]
CAPTIONS = ["What sites asked to do, and your answers.", "Deletes cookies and local storage.",
            "Restores bookmarks, settings and site permissions to defaults."]


class Settings(ProgramWindow):
    """The program with its settings window open."""

    def __init__(self, desktop, app):
        super().__init__(desktop, app.proc.pid, TITLE)
        self.app = app
        self.window = self.open()

    def open(self):
        self.app.choose("Settings...")
        return self.wait_window()

    def close(self):
        self.desktop.xdotool("windowactivate", "--sync", self.window.id)
        self.desktop.key("alt+F4")  # the window manager closes it
        wait_until(lambda: not self.windows(), 30, "the settings window to close")

    def field(self):
        return self.node(role="text", name="Home Page:")

    def launch_at_login(self):
        return self.node(role="check box", name="Launch at login")

    def press(self, title):
        self.click(self.node(role="push button", name=title))

    def answer(self, heading, key):
        """Answers the alert showing `heading` with `key` (Return: its default button)."""
        texts = self.message(heading)
        self.desktop.key(key)
        wait_until(lambda: heading not in [n["text"] for n in self.tree() if n["role"] == "label"], 30,
                   f"the message {heading!r} to close")
        return texts


def stacking(desktop):
    """The program windows' ids from the bottom of the stack to the top, as the window manager
    keeps them."""
    out = desktop.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def net_wm(desktop, wid, prop):
    return desktop.run(["xprop", "-id", str(wid), prop]).stdout


def settings_file(app):
    path = os.path.join(app.config_home, "Wrenlight", "settings.ini")
    with open(path, encoding="utf-8") as f:
        return f.read()


def autostart_entry(app):
    return os.path.join(app.config_home, "autostart", "wrenlight.desktop")


def other_windows(app):
    """The popover, when shown: the program's window other than the settings window that is
    too big to be one of its alerts (a popover is never less than 320 points high)."""
    return [w for w in app.windows() if w.name != TITLE and w.geometry.height >= 320]


def open_in_popover(app, title):
    app.choose(title, title)
    return wait_until(lambda: other_windows(app), 30, f"{title!r} in the popover")[0]


def close_popover(app):
    # The page's request can reach the server before the popover is mapped: wait for it.
    shown = wait_until(lambda: other_windows(app), 30, "the popover")[0]
    # Opened from the menu, the popover has the keyboard once it is clicked into.
    app.click_into(shown.geometry)
    app.desktop.key("Escape")
    wait_until(lambda: not other_windows(app), 30, "the popover to close")


# ---------------------------------------------------------------- the window


def test_the_window_floats_above_the_others_and_is_the_same_window_the_second_time(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("a", "Alpha", "https://alpha.example/")])
    settings = Settings(desktop, app)
    window = settings.window
    # 560 high; as wide as its rows need, at least the 450 it was made with; centred.
    assert window.geometry.height == 560 and window.geometry.width >= 450, window
    screen_width, _ = desktop.screen_size()
    assert abs(window.geometry.x + window.geometry.width // 2 - screen_width // 2) <= 2, window
    wait_until(lambda: "_NET_WM_STATE_ABOVE" in net_wm(desktop, window.id, "_NET_WM_STATE"), 30,
               "the window manager to keep the window above")
    # Titled and closable only: the frame offers neither minimising, maximising nor resizing.
    actions = net_wm(desktop, window.id, "_NET_WM_ALLOWED_ACTIONS")
    assert "_NET_WM_ACTION_CLOSE" in actions, actions
    for action in ("MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
        assert f"_NET_WM_ACTION_{action} " not in actions + " ", actions

    # Every control is named, and named by the label in front of it.
    labels = [n["text"] for n in settings.nodes(role="label")]
    assert set(ROW_LABELS + CAPTIONS) <= set(labels), labels
    box = settings.launch_at_login()
    assert box["focused"] and not box["checked"] and box["labelled_by"] == ["General:"], box
    assert settings.field()["labelled_by"] == ["Home Page:"]
    assert settings.node(role="push button", name="Clear Cache")["labelled_by"] == ["Web Cache:"]
    assert settings.node(role="push button", name="Reset All Data")["labelled_by"] == ["Factory Reset:"]
    assert settings.node(role="push button", name="Save URL")
    desktop.screenshot("settings-window", window.geometry)

    # A normal window of the program, in front and with the keyboard, stays below it.
    app.choose("Bookmarks Manager")
    manager = ProgramWindow(desktop, app.proc.pid, "Bookmarks Manager").wait_window()
    order = stacking(desktop)
    assert order.index(manager.id) < order.index(window.id), (order, manager, window)

    # Closed with unsaved text and opened again: the same window, the text still there.
    settings.click(settings.field())
    desktop.type_text("half typed")
    wait_until(lambda: settings.field()["text"] == "half typed", 30, "the typed text in the field")
    settings.close()
    again = settings.open()
    assert again.id == window.id and len(settings.windows()) == 1
    assert settings.field()["text"] == "half typed"
    assert "_NET_WM_STATE_ABOVE" in net_wm(desktop, again.id, "_NET_WM_STATE")


# ---------------------------------------------------------------- the home page


def test_a_saved_home_page_reaches_the_open_general_view_at_once(desktop, wrenlight):
    app = wrenlight(bookmarks=[])
    # The general view is made, without a page, and the popover closed again.
    app.choose("Open Browser")
    wait_until(lambda: other_windows(app), 30, "the popover")
    close_popover(app)
    desktop.reset_fixture()

    settings = Settings(desktop, app)
    home = desktop.url("/page.html")
    settings.click(settings.field())
    desktop.type_text(f"  {home} ")
    settings.press("Save URL")
    # The view loads it while "Saved" is still up, without the popover being opened.
    texts = settings.message("Saved")
    wait_until(lambda: desktop.requests_for("/page.html"), 30, "the home page to be asked for")
    assert not other_windows(app)
    settings.answer("Saved", "Return")
    assert texts == ["Saved"], texts
    assert f"HomePageURL={home}\n" in settings_file(app)
    assert settings.field()["text"] == f"  {home} "

    app.choose("Open Browser")
    shown = wait_until(lambda: other_windows(app), 30, "the popover")[0]
    app.page_shown("settings-home-page", shown.geometry)
    desktop.screenshot("settings-home-page-in-popover")
    # The page came once: the general view already had it.
    assert len(desktop.requests_for("/page.html")) == 1


# ---------------------------------------------------------------- Clear Cache


def test_clear_cache_forgets_the_cookies_sites_set_and_cancel_keeps_them(desktop, wrenlight):
    value = f"kept{os.getpid()}{id(desktop)}"
    app = wrenlight(bookmarks=[
        bookmark("set", "Set", desktop.url(f"/set-cookie.html?value={value}")),
        bookmark("see", "See", desktop.url("/cookies.html"), shouldReloadOnOpen=True),
    ])
    desktop.reset_fixture()
    open_in_popover(app, "Set")
    wait_until(lambda: desktop.requests_for("/set-cookie.html"), 30, "the page that sets the cookie")

    def cookie_sent_on_reopening(expected):
        def check():
            before = len(desktop.requests_for("/cookies.html"))
            app.choose("See", "See")
            sent = wait_until(lambda: desktop.requests_for("/cookies.html")[before:], 30, "the cookie page")
            return sent[-1]["cookie"] == expected
        return check

    wait_until(cookie_sent_on_reopening(f"wl_fixture={value}"), 60, "the cookie sent back", interval=1)
    close_popover(app)

    settings = Settings(desktop, app)
    settings.press("Clear Cache")
    settings.answer("Clear Cache?", "Escape")  # Cancel
    assert cookie_sent_on_reopening(f"wl_fixture={value}")()
    close_popover(app)

    settings.open()
    settings.press("Clear Cache")
    texts = settings.answer("Clear Cache?", "Return")  # "Clear", the default
    assert texts == ["Clear Cache?"], texts
    # Removal finishes in the web engine's own time; the next opening loads as a first visit.
    wait_until(cookie_sent_on_reopening(""), 60, "no cookie sent", interval=1)
    shown = other_windows(app)[0]
    app.page_shown("settings-cookies-cleared", shown.geometry)
    desktop.screenshot("settings-cookies-cleared")


# ---------------------------------------------------------------- Reset All Data


def into_a_synced_folder(bookmarks_file):
    """Moves the bookmarks and settings files into a folder of their own (one a sync tool
    shares) and leaves relative symbolic links to them in their places, as users who sync
    them do."""
    run = os.path.dirname(os.path.dirname(os.path.dirname(bookmarks_file)))
    synced = os.path.join(run, "synced")
    os.makedirs(synced)
    for name in (bookmarks_file, os.path.join(run, "config", "Wrenlight", "settings.ini")):
        moved = os.path.join(synced, os.path.basename(name))
        os.rename(name, moved)
        os.symlink(os.path.relpath(moved, os.path.dirname(name)), name)


@pytest.mark.parametrize("prepare", [None, into_a_synced_folder], ids=["plain_files", "links_into_a_synced_folder"])
def test_reset_all_data_restores_the_default_bookmarks_and_forgets_the_home_page(desktop, wrenlight, prepare):
    app = wrenlight(bookmarks=[bookmark("mine", "Mine", "https://mine.example/")], home_page="start.example",
                    prepare=prepare)
    settings_path = os.path.join(app.config_home, "Wrenlight", "settings.ini")
    links = {path: os.readlink(path) for path in (app.bookmarks_file, settings_path) if os.path.islink(path)}
    assert len(links) == (2 if prepare else 0)
    settings = Settings(desktop, app)
    assert settings.field()["text"] == "start.example"
    settings.press("Reset All Data")
    texts = settings.answer("Reset Everything?", "Return")  # "Reset", the default
    assert texts == ["Reset Everything?"], texts
    wait_until(lambda: len(app.read_bookmarks()) == 5, 30, "the default bookmarks in the file")
    assert "Mine" not in [b["title"] for b in app.read_bookmarks()]
    assert "HomePageURL" not in settings_file(app)
    assert settings.field()["text"] == ""
    wait_until(lambda: "Mine" not in [n.text for n in app.menu().root().children], 30,
               "the tray menu rebuilt from the defaults")
    # Both files were written through their links, which stay as they were (and the files
    # read above are the ones the links lead to).
    assert {path: os.readlink(path) for path in links if os.path.islink(path)} == links


# ---------------------------------------------------------------- Launch at login


def test_an_unreadable_settings_file_is_logged_like_every_line_of_the_program_and_set_aside(
        desktop, wrenlight):
    """The backend's own lines carry the "DEBUG: " prefix of the program's other lines, and
    none goes out as a bare GLib warning or message."""
    log_file = os.path.join(desktop.env["WL_E2E_LOGS"], "wrenlight.log")
    start = os.path.getsize(log_file) if os.path.exists(log_file) else 0
    app = wrenlight(bookmarks=[], settings_text="this is no settings file\n")
    path = os.path.join(app.config_home, "Wrenlight", "settings.ini")

    def written():
        with open(log_file, encoding="utf-8", errors="replace") as f:
            f.seek(start)
            return f.read().splitlines()

    said = f"Cannot read the settings in {path}: "
    lines = wait_until(lambda: [line for line in written() if said in line], 30, "the unreadable settings logged")
    assert len(lines) == 1 and re.match(r"Wrenlight-Message: [\d:.]+: DEBUG: " + re.escape(said), lines[0]), lines
    assert not [line for line in written() if re.match(r"(\*\* )?(\(wrenlight:\d+\): )?(WARNING|Message)\b", line)]

    # Saving a setting sets the unreadable file aside, for the user to look at, and writes a
    # fresh one.
    settings = Settings(desktop, app)
    home = desktop.url("/page.html")
    settings.click(settings.field())
    desktop.type_text(home)
    settings.press("Save URL")
    settings.answer("Saved", "Return")
    with open(path + ".unreadable", encoding="utf-8") as f:
        assert f.read() == "this is no settings file\n"
    assert f"HomePageURL={home}\n" in settings_file(app)


def test_launch_at_login_writes_and_removes_the_autostart_entry_and_shows_it(desktop, wrenlight):
    app = wrenlight(bookmarks=[])
    entry = autostart_entry(app)
    assert not os.path.exists(os.path.dirname(entry))
    settings = Settings(desktop, app)
    settings.click(settings.launch_at_login())
    wait_until(lambda: os.path.exists(entry), 30, "the autostart entry")
    wait_until(lambda: settings.launch_at_login()["checked"], 30, "the box checked")
    keys = GLib.KeyFile()
    keys.load_from_file(entry, GLib.KeyFileFlags.NONE)
    group = "Desktop Entry"
    assert keys.get_string(group, "Type") == "Application"
    assert keys.get_string(group, "Name") == "Wrenlight"
    assert keys.get_boolean(group, "X-GNOME-Autostart-enabled") is True
    # The command the desktop will run is this very program, wherever it was started from.
    _, argv = GLib.shell_parse_argv(keys.get_string(group, "Exec"))
    assert argv == [os.path.realpath(WRENLIGHT)], argv

    settings.click(settings.launch_at_login())
    wait_until(lambda: not os.path.exists(entry), 30, "the entry removed")
    assert not settings.launch_at_login()["checked"]

    # Switched off or on elsewhere (a session settings tool), the box follows at the next opening.
    for extra, checked in [("Hidden=true\n", False), ("", True), ("X-GNOME-Autostart-enabled=false\n", False)]:
        settings.close()
        written = f"[Desktop Entry]\nType=Application\nName=Wrenlight\nExec={WRENLIGHT}\n{extra}"
        with open(entry, "w", encoding="utf-8") as f:
            f.write(written)
        settings.open()
        wait_until(lambda: settings.launch_at_login()["checked"] == checked, 30, f"the box to show {checked}")
        # Only read: the entry stays as the other tool wrote it.
        with open(entry, encoding="utf-8") as f:
            assert f.read() == written
