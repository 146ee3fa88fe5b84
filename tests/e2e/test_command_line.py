"""One running copy and the command line, as a person meets them: the program started from a
terminal, from the application menu or from a keyboard shortcut while it runs already.

Every test here meets the same running copy, started once for the module with an action of
its own (as a shortcut starts it when nothing runs yet). A later start (`wrenlight` run again,
with the same folders) must hand its command line to that copy and exit at once, leaving it as
it was: its tray item, its name on the bus, its files, its log. What counts is what the desktop
shows (the items on the bus, the program's windows), the files, and the exit status and output
of each start.
"""

import os
import re

import pytest
from gi.repository import Gio, GLib

from test_wrenlight import WRENLIGHT, Wrenlight, bookmark
from wl_e2e import DBUS_TIMEOUT_MS, ProgramWindow, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

APP_ID = "app.wrenlight.Wrenlight"
# A later start hands over and exits at once; this only keeps a hung one from holding the run.
START_TIMEOUT = 60
BOOKMARKS_MANAGER = "Bookmarks Manager"


def bus_pid(desktop, name):
    """The process that owns `name` on the session bus."""
    reply = desktop.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                                  GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, DBUS_TIMEOUT_MS, None)
    return reply.unpack()[0]


class RunningCopy:
    """The program every test meets, and what a later start must leave as it found it."""

    def __init__(self, desktop, folder):
        self.desktop = desktop
        self.folder = folder
        self.app = Wrenlight(desktop, folder, [
            bookmark("own-item", "Own Item", desktop.url("/second.html"), isAddedToMenuBar=True),
            bookmark("pinned", "Pinned Only", desktop.url("/ua.html")),
        ], home_page=desktop.url("/page.html"), arguments=["--bookmarks-manager"])
        self.manager = ProgramWindow(desktop, self.app.proc.pid, BOOKMARKS_MANAGER)

    @property
    def data_folder(self):
        return os.path.dirname(self.app.bookmarks_file)

    def start_again(self, *arguments, env=None):
        """Runs `wrenlight` once more, as the same user with the same folders, and waits for it
        to exit."""
        folders = {"XDG_DATA_HOME": self.app.data_home, "XDG_CONFIG_HOME": self.app.config_home,
                   "XDG_CACHE_HOME": os.path.join(self.folder, "cache")}
        return self.desktop.run([WRENLIGHT, *arguments], check=False, timeout=START_TIMEOUT,
                                env={**folders, **(env or {})})

    def log_size(self):
        return os.path.getsize(self.app.log_file)

    def log_since(self, size):
        with open(self.app.log_file, encoding="utf-8", errors="replace") as f:
            f.seek(size)
            return f.read().splitlines()

    def assert_alone_and_unchanged(self):
        """One main item on the bus, and it and the application's name are this copy's."""
        main_items = [item for item in self.desktop.registered_items() if item.id == "wrenlight"]
        assert len(main_items) == 1, main_items
        assert bus_pid(self.desktop, main_items[0].name) == self.app.proc.pid
        assert bus_pid(self.desktop, APP_ID) == self.app.proc.pid
        assert self.app.proc.poll() is None

    def close_window(self, title):
        window = ProgramWindow(self.desktop, self.app.proc.pid, title)
        window.wait_window()
        self.desktop.key("alt+F4")  # the window manager closes it
        wait_until(lambda: not window.windows(), 20, f"the {title!r} window to close")


@pytest.fixture(scope="module")
def first(desktop, tmp_path_factory):
    """The running copy, started with `--bookmarks-manager` while no copy ran. Whether the
    manager came up is noted for the test of that, and the window closed again, so that every
    test starts from a program that shows nothing but its tray icons."""
    copy = RunningCopy(desktop, str(tmp_path_factory.mktemp("first")))
    try:
        copy.manager_at_start = wait_until(copy.manager.windows, 30, "the bookmarks manager")
    except AssertionError:
        copy.manager_at_start = None
    else:
        copy.close_window(BOOKMARKS_MANAGER)
    yield copy
    if copy.app.proc.poll() is None:
        copy.app.quit_through_menu()
    assert copy.app.wait_exit() == 0, "wrenlight failed; see wrenlight.log in the desktop's logs"


def test_a_start_with_an_action_and_no_running_copy_performs_it_once_started(desktop, first):
    assert first.manager_at_start is not None, "no bookmarks manager after a start with --bookmarks-manager"
    first.assert_alone_and_unchanged()


def test_a_second_start_exits_at_once_and_leaves_the_running_copy_as_it_was(desktop, first):
    # A temporary file of a save the running copy has in flight: a start that read the data
    # folder would take it for one left by a crash and remove it.
    in_flight = os.path.join(first.data_folder, ".bookmarks.json.tmp-x")
    with open(in_flight, "w", encoding="utf-8") as f:
        f.write("a save in flight")
    try:
        with open(first.app.bookmarks_file, "rb") as f:
            stored = f.read()
        modified = os.stat(first.app.bookmarks_file).st_mtime_ns
        log = first.log_size()

        second = first.start_again()
        assert (second.returncode, second.stdout, second.stderr) == (0, "", "")
        first.assert_alone_and_unchanged()
        with open(first.app.bookmarks_file, "rb") as f:
            assert f.read() == stored
        assert os.stat(first.app.bookmarks_file).st_mtime_ns == modified
        with open(in_flight, encoding="utf-8") as f:
            assert f.read() == "a save in flight"
        assert first.log_since(log) == []
        assert not first.app.windows()
    finally:
        os.remove(in_flight)


def _popover_with_page(path):
    def shows(desktop, first):
        wait_until(lambda: desktop.requests_for(path), 30, f"{path} asked for")
        popover = first.app.popover()
        first.app.page_shown(f"command-line-{path.strip('/').split('.')[0]}", popover)
        # A click on the empty desktop closes it. Without a click on an icon to hang from, it
        # hangs from the pointer, wherever that was: one of the bottom corners is clear of it.
        width, height = desktop.screen_size()
        desktop.click(*next(p for p in [(10, height - 10), (width - 10, height - 10)]
                            if not popover.contains(*p)))
        first.app.wait_closed()
    return shows


def _window(title):
    def shows(desktop, first):
        first.close_window(title)
    return shows


@pytest.mark.parametrize("arguments, shows", [
    (["--open-browser"], _popover_with_page("/page.html")),
    (["--open", "own-item"], _popover_with_page("/second.html")),
    (["--open=pinned"], _popover_with_page("/ua.html")),
    (["--bookmarks-manager"], _window(BOOKMARKS_MANAGER)),
    (["--settings"], _window("Settings")),
], ids=["open-browser", "open-own-item", "open-pinned", "bookmarks-manager", "settings"])
def test_an_action_of_a_second_start_reaches_the_running_copy(desktop, first, arguments, shows):
    desktop.reset_fixture()
    second = first.start_again(*arguments)
    assert (second.returncode, second.stdout, second.stderr) == (0, "", "")
    shows(desktop, first)
    first.assert_alone_and_unchanged()


def test_an_id_no_bookmark_has_is_logged_by_the_running_copy_and_opens_nothing(desktop, first):
    log = first.log_size()
    second = first.start_again("--open", "nobody")
    assert second.returncode == 0
    wait_until(lambda: first.log_since(log), 30, "the running copy's log line")
    assert [line.split("DEBUG: ", 1)[-1] for line in first.log_since(log)] == [
        "StatusBar - No bookmark with id nobody to open"]
    assert not first.app.windows()
    first.assert_alone_and_unchanged()


def _project_version():
    build = os.path.dirname(os.path.dirname(WRENLIGHT))
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)


# Neither needs a desktop: without a display or a session bus they answer the same.
NOWHERE = {"DISPLAY": "", "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}


@pytest.mark.parametrize("where", [None, NOWHERE], ids=["on-the-desktop", "without-display-or-bus"])
@pytest.mark.parametrize("option", ["--help", "--version"])
def test_help_and_version_print_and_exit_without_reaching_the_running_copy(desktop, first, option, where):
    log = first.log_size()
    start = first.start_again(option, env=where)
    assert (start.returncode, start.stderr) == (0, ""), start.stderr
    if option == "--help":
        assert start.stdout.startswith("Usage: wrenlight [OPTION...]\n"), start.stdout
        for action in ("--open-browser", "--bookmarks-manager", "--settings", "--open=ID", "--version"):
            assert action in start.stdout, action
    else:
        assert re.fullmatch(rf"Wrenlight {re.escape(_project_version())} \(Build \d+\)\n", start.stdout), \
            start.stdout
    assert first.log_since(log) == []
    first.assert_alone_and_unchanged()


@pytest.mark.parametrize("arguments, error", [
    (["--bogus"], "unknown option '--bogus'"),
    (["--open"], "option '--open' needs the id of a bookmark"),
    (["--settings", "page.html"], "unexpected argument 'page.html'"),
], ids=["unknown-option", "open-without-id", "extra-argument"])
def test_a_command_line_that_cannot_be_used_prints_the_usage_to_stderr_and_exits_2(desktop, first, arguments,
                                                                                    error):
    log = first.log_size()
    start = first.start_again(*arguments)
    assert (start.returncode, start.stdout) == (2, "")
    assert start.stderr.startswith(f"wrenlight: {error}\n\nUsage: wrenlight [OPTION...]\n"), start.stderr
    assert first.log_since(log) == []
    assert not first.app.windows()
    first.assert_alone_and_unchanged()
