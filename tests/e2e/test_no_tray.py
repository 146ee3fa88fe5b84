"""Tray icons on a desktop where no tray runs at all: neither a StatusNotifierItem host with
its watcher nor an XEmbed tray. The icons cannot be seen then, so the log says so, once, and
they wait; when a tray of either kind starts, they show in it. A watcher that is not
xfce4-panel's (tests/e2e/standin_watcher.py) gets every item at once.

The panel of the module's desktop (xfce4-panel, watcher and XEmbed tray in one) is stopped
for these tests; trayer stands in for a lone XEmbed tray. The items come from
tests/e2e/programs/tray_demo; one test runs the program itself.
"""

import os
import subprocess

import pytest
from gi.repository import GLib

import desktop as harness
from wl_e2e import PYTHON, SOURCE_ROOT, WATCHER, DriverProcess, Rect, wait_until

NO_TRAY = ("DEBUG: No system tray found: neither a StatusNotifierItem host nor an XEmbed tray is "
           "running; waiting for one")
# Where the program's log lines go first when a journal runs; standard error otherwise.
JOURNAL_SOCKET = "/run/systemd/journal/socket"

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = "ff00ff"
CYAN = "00ffff"


def _built(*parts):
    build = os.environ.get("WL_E2E_BUILD_DIR") or os.path.join(SOURCE_ROOT, "build")
    return os.path.join(build, *parts)


TRAY_DEMO = _built("tests", "e2e", "programs", "tray_demo")
WRENLIGHT = _built("app", "wrenlight")
if not os.access(TRAY_DEMO, os.X_OK):
    if os.environ.get("WL_E2E_BUILD_DIR"):
        raise RuntimeError(f"{TRAY_DEMO} is not built")
    pytestmark = pytest.mark.skip(reason=f"{TRAY_DEMO} is not built (set WL_E2E_BUILD_DIR)")


def warnings_logged(log_path, pid):
    """How many times the process logged that no tray runs."""
    if os.path.exists(JOURNAL_SOCKET):
        lines = subprocess.run(["journalctl", "-q", "-o", "cat", f"_PID={pid}"], stdout=subprocess.PIPE,
                               text=True, check=False).stdout.splitlines()
    else:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    # Standard error carries GLib's prefix (domain, level, time) before the message.
    return sum(1 for line in lines if line.endswith(NO_TRAY))


def tray_demo(desktop, *item_args):
    return DriverProcess(desktop, [TRAY_DEMO, *item_args], "tray_demo")


def demo_warnings(demo):
    return warnings_logged(demo.log_path, demo.proc.pid)


def panel_strip(desktop):
    width = int(desktop.env["WL_E2E_SCREEN"].split("x")[0])
    return Rect(0, 0, width, int(desktop.env["WL_E2E_PANEL_SIZE"]))


def wait_for_icon(desktop, colour, region):
    return wait_until(lambda: desktop.capture("no-tray-locate", region).find_color(colour), 30,
                      f"a {colour} icon in {region}")


def panel_running(desktop):
    return desktop.name_has_owner(WATCHER)


@pytest.fixture
def without_panel(desktop):
    """No tray at all for the test; afterwards the desktop's panel as before, and no trayer."""
    desktop.stop_panel()
    yield
    layout = harness.Layout(desktop.root)
    harness.stop_component(layout, "trayer")
    if not panel_running(desktop):
        desktop.start_panel()


@pytest.fixture
def panel_comes_back(desktop):
    yield
    if not panel_running(desktop):
        desktop.start_panel()


def start_trayer(desktop):
    harness.start_trayer(desktop.env)
    return desktop.wait_for_window(timeout=30, class_="trayer").geometry


@pytest.mark.parametrize("tray", ["StatusNotifierItem host", "XEmbed tray"])
def test_without_a_tray_the_log_says_so_once_and_the_icons_wait_for_one(desktop, without_panel, tray):
    demo = tray_demo(desktop, "--item", "lost", "--pixbuf", MAGENTA, "--item", "also", "--pixbuf", CYAN)
    for name in ("lost", "also"):
        demo.wait_line(rf"STATE {name} xembed", timeout=30)
    wait_until(lambda: demo_warnings(demo), 30, "the log line that no tray runs")

    if tray == "StatusNotifierItem host":
        desktop.start_panel()
        for name in ("lost", "also"):
            demo.wait_line(rf"STATE {name} sni registered", timeout=30)
            desktop.wait_for_item(f"wrenlight-{name}", timeout=30)
        region = panel_strip(desktop)
    else:
        region = start_trayer(desktop)
    for colour in (MAGENTA, CYAN):
        wait_for_icon(desktop, colour, region)
    desktop.screenshot(f"no-tray-then-{'sni' if tray.startswith('Status') else 'xembed'}")
    # One line for both icons and the whole wait.
    assert demo_warnings(demo) == 1
    assert demo.stop() == 0


def test_a_tray_that_goes_away_is_logged_each_time(desktop, panel_comes_back):
    demo = tray_demo(desktop, "--item", "again", "--pixbuf", MAGENTA)
    demo.wait_line(r"STATE again sni registered", timeout=30)
    assert demo_warnings(demo) == 0
    for gone in (1, 2):
        start = demo.mark()
        desktop.stop_panel()
        demo.wait_line(r"STATE again xembed", timeout=30, after=start)
        wait_until(lambda: demo_warnings(demo) == gone, 30, f"log line {gone} that no tray runs")
        desktop.start_panel()
        demo.wait_line(r"STATE again sni registered", timeout=30, after=start)
    wait_for_icon(desktop, MAGENTA, panel_strip(desktop))
    assert demo_warnings(demo) == 2
    assert demo.stop() == 0


@pytest.mark.parametrize("tray", ["StatusNotifierItem host", "XEmbed tray"])
def test_with_a_tray_nothing_is_logged(request, tray):
    d = request.getfixturevalue("desktop" if tray.startswith("Status") else "xembed_desktop")
    # Several items: what goes wrong for an item at start may go wrong for one of them only.
    names = ["seen", "also", "third", "fourth"]
    demo = tray_demo(d, *[arg for name in names for arg in ("--item", name, "--pixbuf", CYAN)])
    for name in names:
        if tray.startswith("Status"):
            demo.wait_line(rf"STATE {name} sni registered", timeout=30)
        else:
            demo.wait_line(rf"STATE {name} xembed", timeout=30)
    if tray.startswith("Status"):
        region = panel_strip(d)
    else:
        region = d.wait_for_window(timeout=30, class_="trayer").geometry
    wait_for_icon(d, CYAN, region)
    assert demo_warnings(demo) == 0
    # An icon made hidden was docked, withdrawn and docked again, and GDK said so.
    with open(demo.log_path, encoding="utf-8", errors="replace") as log:
        assert not [line for line in log if "CRITICAL" in line]
    assert demo.stop() == 0


@pytest.mark.skipif(not os.access(WRENLIGHT, os.X_OK), reason=f"{WRENLIGHT} is not built")
def test_the_program_without_a_tray_logs_it_once_and_shows_up_with_the_panel(desktop, without_panel, tmp_path):
    homes = {key: str(tmp_path / key) for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")}
    for path in homes.values():
        os.makedirs(path)
    name = f"wrenlight-no-tray-{os.getpid()}"
    log_path = os.path.join(desktop.env["WL_E2E_LOGS"], f"{name}.log")
    proc = desktop.spawn([WRENLIGHT], name=name, env=homes)
    try:
        wait_until(lambda: warnings_logged(log_path, proc.pid), 30, "the log line that no tray runs")
        desktop.start_panel()
        item = desktop.wait_for_item("wrenlight", timeout=30)
        assert warnings_logged(log_path, proc.pid) == 1
        try:
            item.menu().click("Quit")
        except GLib.Error as e:
            # The process may be gone before the answer to the click is passed on.
            if "NoReply" not in str(e):
                raise
        assert proc.wait(30) == 0
    finally:
        desktop.stop(proc)


# The colour the program's own tray symbol is drawn in where a tray takes it as it is.
SYMBOL_INK = "2e3436"


@pytest.mark.skipif(not os.access(WRENLIGHT, os.X_OK), reason=f"{WRENLIGHT} is not built")
def test_on_an_xembed_tray_the_program_shows_its_own_symbol(xembed_desktop, tmp_path):
    # Run from its build folder, the program's icons are in no theme the desktop knows; an
    # XEmbed tray is given the picture itself, found in the program's own folder.
    d = xembed_desktop
    homes = {key: str(tmp_path / key) for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")}
    for path in homes.values():
        os.makedirs(path)
    proc = d.spawn([WRENLIGHT], name=f"wrenlight-xembed-{os.getpid()}", env=homes)
    try:
        # The tray grows as icons dock in it: its size is read again each time.
        def symbol_shown():
            region = d.wait_for_window(timeout=30, class_="trayer").geometry
            return d.capture("xembed-symbol", region).find_color(SYMBOL_INK, min_pixels=20)

        wait_until(symbol_shown, 30, "the program's symbol in the XEmbed tray")
    finally:
        d.stop(proc)


def test_a_host_that_is_not_xfce4_panel_gets_every_item_at_once(desktop, without_panel):
    """Only xfce4-panel needs new items one at a time. The stand-in watcher answers no item
    before eleven have asked: items that waited for the answer before the next one asked would
    never get there."""
    names = [f"together{n}" for n in range(11)]
    watcher = DriverProcess(desktop, [PYTHON, os.path.join(HERE, "standin_watcher.py"), "--hold", str(len(names))],
                            "standin-watcher")
    try:
        demo = tray_demo(desktop, *[arg for name in names for arg in ("--item", name, "--pixbuf", CYAN)])
        watcher.wait_line(rf"ANSWERED {len(names)}", timeout=60)
        for name in names:
            demo.wait_line(rf"STATE {name} sni registered", timeout=30)
        assert demo.stop() == 0
    finally:
        watcher.stop()
