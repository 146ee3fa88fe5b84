"""The whole GTK backend, driven through the platform interfaces alone, on a real
desktop: status items on xfce4-panel's systray (and on trayer's XEmbed tray when
no watcher runs), their menus over dbusmenu, the popover with a web view hanging
below an icon, pages, media and cookies in WebKit, windows under xfwm4, a watched
file and a desktop notification (shown to a stand-in notification service).

The program under test is tests/e2e/programs/platform_probe, which asks only
platform::Platform for what it shows and prints one line per event. It is looked
for in $WL_E2E_BUILD_DIR (default: build/ under the source root). Each test gets
website data folders of its own, so cookies never leak from one test into
another.
"""

import os
import re
import subprocess
import time

import pytest

from wl_e2e import SOURCE_ROOT, DriverProcess, NotificationStandIn, Rect, wait_until


def _probe_path():
    build = os.environ.get("WL_E2E_BUILD_DIR") or os.path.join(SOURCE_ROOT, "build")
    return os.path.join(build, "tests", "e2e", "programs", "platform_probe")


PROBE = _probe_path()
if not os.access(PROBE, os.X_OK):
    if os.environ.get("WL_E2E_BUILD_DIR"):
        raise RuntimeError(f"{PROBE} is not built")
    pytestmark = pytest.mark.skip(reason=f"{PROBE} is not built (set WL_E2E_BUILD_DIR)")

MAIN = "wrenlight"
# The line the popover draws around its content, outside the content size.
POPOVER_FRAME = 1
BOOKMARK = "wrenlight-probe"
# The colour of the pictures the tests give items, so that their icons can be found on screen.
MAGENTA = "ff00ff"
# WebKit starts its web process and renders slowly on a virtual display.
PAGE_TIMEOUT = 45
MEDIA_TIMEOUT = 30


class Probe(DriverProcess):
    """One platform_probe process: the lines it prints, and commands on its stdin."""

    def __init__(self, desktop, folders):
        super().__init__(desktop, [PROBE], "platform_probe", env=desktop.child_env(folders),
                         ready_timeout=30, transcript=True, settle=1.0)

    def ask(self, command, prefix):
        """Runs a command and returns the line of its answer that starts with `prefix`."""
        (line,) = [line for line in self.send(command) if line.startswith(prefix + " ")]
        return line

    def load(self, url):
        """Loads `url` in the popover's web view and waits until the navigation has finished."""
        start = self.mark()
        self.send(f"load {url}")
        self.wait_line(rf"FINISHED {re.escape(url)}", PAGE_TIMEOUT, after=start)

    def wait_for_title(self, title):
        """The view's state once its page has `title` (WebKit may tell it after the load)."""
        return wait_until(lambda: (state := self.web_state())["title"] == title and state, 30,
                          f"the title {title!r}")

    def web_state(self):
        m = re.fullmatch(r"WEB url=(\S+) loading=([01]) agent=(.*) title=(.*)", self.ask("web-state", "WEB"))
        return {"url": m.group(1), "loading": m.group(2) == "1", "agent": m.group(3), "title": m.group(4)}

    def windows(self):
        """The probe's visible top-level windows bigger than GTK's tiny off-screen helpers."""
        out = self.desktop.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)],
                               check=False).stdout
        shown = {}
        for wid in map(int, out.split()):
            try:
                rect = self.desktop.window_geometry(wid)
            except subprocess.CalledProcessError:
                continue  # Gone meanwhile.
            if rect.width > 10 and rect.height > 10:
                shown[wid] = rect
        return shown

    def stop(self):
        return super().stop(timeout=10)


@pytest.fixture
def folders(tmp_path):
    """XDG folders of this test's own: its website data store starts empty."""
    return {key: str(tmp_path / name) for key, name in (
        ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"))}


def _probe_runner(desktop, folders):
    probes = []

    def start():
        probe = Probe(desktop, folders)
        probes.append(probe)
        return probe

    return start, probes


@pytest.fixture
def start_probe(desktop, folders):
    """Starts platform_probe on the SNI desktop; stops every one after the test, cleanly."""
    start, probes = _probe_runner(desktop, folders)
    yield start
    for probe in probes:
        assert probe.stop() == 0, f"platform_probe failed; see {probe.log_path}"
    for item_id in (MAIN, BOOKMARK):
        desktop.wait_for_no_item(item_id)


@pytest.fixture
def picture(tmp_path):
    """A PNG of one colour, for an item's image (decoded by the platform)."""
    def make(color, size=24):
        path = tmp_path / f"{color}.png"
        subprocess.run(["convert", "-size", f"{size}x{size}", f"xc:#{color}", str(path)], check=True)
        return str(path)

    return make


def locate_icon(desktop, color, region=None):
    region = region or desktop.panel_rect()
    return wait_until(lambda: desktop.capture("locate", region).find_color(color), 30, f"a {color} icon")


def settled_capture(desktop, name, region):
    """A capture of `region` once two in a row are the same (the panel has laid out its icons)."""
    def two_alike():
        first = desktop.capture(name, region)
        time.sleep(0.3)
        second = desktop.capture(name, region)
        return second if first.rgb == second.rgb else None

    return wait_until(two_alike, 30, f"{name} to settle")


def bookmark_item(probe, picture, handler="print"):
    """A bookmark's item: a coloured picture, no attached menu, the given click handler."""
    probe.send(f"item {BOOKMARK}", f"image {BOOKMARK} file {picture(MAGENTA)}", f"tooltip {BOOKMARK} Probe page",
               f"on-click {BOOKMARK} {handler}")
    return probe.desktop.wait_for_item(BOOKMARK)


def main_item(probe):
    """The main item: the program's own icon with the sample menu attached."""
    probe.send(f"item {MAIN}", f"image {MAIN} app", f"title {MAIN} Wrenlight", f"tooltip {MAIN} Wrenlight probe",
               f"menu {MAIN} sample")
    return probe.desktop.wait_for_item(MAIN)


# The sample menu as dbusmenu shows it: label (mnemonics doubled), type, enabled, toggle type
# and state, children display, shortcut, icon.
SAMPLE_MENU = [
    ("Open Page", "standard", True, "", -1, "", [["Control", "o"]], "web-browser-symbolic"),
    ("Reload All", "standard", True, "", -1, "", [["Control", "Shift", "r"]], ""),
    ("", "separator", True, "", -1, "", [], ""),
    ("Unavailable", "standard", False, "", -1, "", [], ""),
    ("Show Toolbar", "standard", True, "checkmark", 1, "", [], ""),
    ("More", "standard", True, "", -1, "submenu", [], ""),
    ("", "separator", True, "", -1, "", [], ""),
    ("Quit", "standard", True, "", -1, "", [["Control", "q"]], ""),
]


def menu_outline(root):
    return [(n.label, n.type, n.enabled, n.toggle_type, n.toggle_state, n.children_display, n.shortcut, n.icon_name)
            for n in root.children]


# ---------------------------------------------------------------- status items


def test_status_item_is_on_the_bus_under_its_stable_id_and_in_the_panel(desktop, start_probe):
    panel = desktop.panel_rect()
    # No hover highlight in the pictures.
    desktop.move_pointer(640, 400)
    before = settled_capture(desktop, "platform-panel-before", panel)
    probe = start_probe()
    item = main_item(probe)
    props = item.properties()
    want = {"Id": MAIN, "Title": "Wrenlight", "Category": "ApplicationStatus", "Status": "Active",
            # The program's own icon is symbolic: the panel draws it in its own colour.
            "IconName": "wrenlight-status-symbolic", "IconThemePath": os.path.join(SOURCE_ROOT, "data", "icons"),
            "ItemIsMenu": True, "ToolTip": ("", [], "Wrenlight probe", "")}
    assert {k: props[k] for k in want} == want

    def icon_drawn():
        return before.diff_bbox(desktop.capture("platform-panel-with-item", panel))

    icon = wait_until(icon_drawn, 30, "the icon in the panel")
    desktop.screenshot("platform-panel-with-item", panel)
    # One icon, panel-high at most, at the systray's end of the panel.
    assert icon.inside(panel) and icon.width <= panel.height and icon.height <= panel.height, icon
    assert icon.x > panel.x + panel.width // 2, icon


def test_menu_layout_over_dbusmenu_is_the_menu_given(desktop, start_probe):
    menu = main_item(start_probe()).menu()
    root = menu.root()
    assert menu_outline(root) == SAMPLE_MENU, root.outline()
    more = root.find("More")
    assert [(c.label, c.text, c.shortcut) for c in more.children] == [
        ("Page__One", "Page_One", []), ("Second", "Second", [["Control", "2"]])]


@pytest.mark.parametrize("entry, runs", [
    ("Open Page", True),
    ("Show Toolbar", True),
    ("Page_One", True),
    ("Quit", True),
    # A disabled entry runs nothing, even on a "clicked" event.
    ("Unavailable", False),
])
def test_clicked_event_runs_the_entrys_action(desktop, start_probe, entry, runs):
    probe = start_probe()
    menu = main_item(probe).menu()
    start = probe.mark()
    menu.click(entry)
    if runs:
        probe.wait_line(rf"MENU {MAIN} {re.escape(entry)}", after=start)
    assert probe.lines_matching(r"MENU .*", after=start) == ([f"MENU {MAIN} {entry}"] if runs else [])


@pytest.mark.parametrize("button, expect", [(1, "Left"), (2, "Middle")])
def test_click_on_the_icon_reaches_the_click_handler(desktop, start_probe, picture, button, expect):
    probe = start_probe()
    assert bookmark_item(probe, picture).get("ItemIsMenu") is False
    icon = locate_icon(desktop, MAGENTA)
    start = probe.mark()
    desktop.click(*icon.center, button=button)
    probe.wait_line(rf"CLICK {BOOKMARK} {expect}", after=start)
    assert probe.lines_matching(r"CLICK .*", after=start) == [f"CLICK {BOOKMARK} {expect}"]


@pytest.mark.parametrize("method, expect", [
    ("activate", "Left"),
    ("secondary_activate", "Middle"),
    ("context_menu", "Right"),
])
def test_item_methods_over_dbus_answer_and_reach_the_click_handler(desktop, start_probe, picture, method, expect):
    probe = start_probe()
    item = bookmark_item(probe, picture)
    start = probe.mark()
    getattr(item, method)(700, 16)  # raises on a D-Bus error
    probe.wait_line(rf"CLICK {BOOKMARK} {expect}", after=start)


@pytest.mark.parametrize("method", ["activate", "secondary_activate", "context_menu"])
def test_host_clicks_on_a_menu_item_open_its_menu_at_the_point(desktop, start_probe, method):
    probe = start_probe()
    item = main_item(probe)
    start = probe.mark()
    getattr(item, method)(500, 40)  # raises on a D-Bus error
    ours = lambda: [m for m in desktop.popup_menus() if m.id in probe.windows()]  # noqa: E731
    menu = wait_until(ours, 30, "the probe's own menu")[0]
    assert (menu.geometry.x, menu.geometry.y) == (500, 40), menu.geometry
    desktop.key("Down", "Return")
    probe.wait_line(rf"MENU {MAIN} Open Page", after=start)
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    assert probe.lines_matching(r"CLICK .*", after=start) == []


def test_right_click_shows_the_context_menu_the_provider_gives(desktop, start_probe, picture):
    probe = start_probe()
    item = bookmark_item(probe, picture)
    probe.send(f"context-menu {BOOKMARK} sample")
    probe.wait_line(rf"PROVIDED {BOOKMARK}")
    assert [n.text for n in item.menu().root().children] == ["Open in Window", "", "Remove Bookmark"]
    icon = locate_icon(desktop, MAGENTA)
    start = probe.mark()
    desktop.click(*icon.center, button=3)
    wait_until(desktop.popup_menus, 30, "the panel's menu of the item")
    desktop.key("Up", "Return")  # From the top, Up wraps round to the last entry.
    probe.wait_line(rf"MENU {BOOKMARK} Remove Bookmark", after=start)
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    assert probe.lines_matching(r"CLICK .*", after=start) == []


MAGENTA_SQUARE_SVG = (
    '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
    '<rect x="2" y="2" width="12" height="12" fill="#ff00ff"/></svg>')


def test_a_template_svg_is_given_to_the_panel_as_a_symbolic_icon_in_its_colour(desktop, start_probe, tmp_path):
    svg = tmp_path / "shape.svg"
    svg.write_text(MAGENTA_SQUARE_SVG)
    panel = desktop.panel_rect()
    desktop.move_pointer(640, 400)
    before = settled_capture(desktop, "platform-panel-before-template", panel)
    probe = start_probe()
    probe.send(f"item {BOOKMARK}", f"image {BOOKMARK} template {svg}", f"tooltip {BOOKMARK} Shape")
    item = probe.desktop.wait_for_item(BOOKMARK)
    props = item.properties()
    # A name the panel looks up in a folder of the item's own, holding the picture unchanged.
    assert re.fullmatch(r"wrenlight-template-[0-9a-f]{16}-symbolic", props["IconName"]), props["IconName"]
    assert props["IconPixmap"] == []
    shown = os.path.join(props["IconThemePath"], props["IconName"] + ".svg")
    with open(shown, encoding="utf-8") as f:
        assert f.read() == MAGENTA_SQUARE_SVG
    icon = wait_until(lambda: before.diff_bbox(desktop.capture("platform-panel-template", panel)), 30,
                      "the shape in the panel")
    desktop.screenshot("platform-panel-template", panel)
    # Drawn in the panel's colour, not in the file's.
    assert icon.inside(panel)
    assert not desktop.capture("platform-panel-template", panel).find_color(MAGENTA)

    # The same picture again (another sync) names the same icon and writes nothing new.
    stamp = os.stat(shown).st_mtime_ns
    probe.send(f"image {BOOKMARK} template {svg}")
    probe.send(f"tooltip {BOOKMARK} Shape again")
    wait_until(lambda: item.get("ToolTip")[2] == "Shape again", 30, "the second update")
    assert item.get("IconName") == props["IconName"] and os.stat(shown).st_mtime_ns == stamp


def test_items_come_back_when_the_panel_restarts(desktop, start_probe, picture):
    probe = start_probe()
    main_item(probe)
    bookmark_item(probe, picture)
    desktop.restart_panel()
    main, bookmark = desktop.wait_for_item(MAIN, 20), desktop.wait_for_item(BOOKMARK, 20)
    assert menu_outline(main.menu().root()) == SAMPLE_MENU
    assert bookmark.get("ToolTip") == ("", [], "Probe page", "")
    icon = locate_icon(desktop, MAGENTA)
    desktop.screenshot("platform-after-panel-restart", desktop.panel_rect())
    # And they still work: a click reaches the handler.
    start = probe.mark()
    desktop.click(*icon.center)
    probe.wait_line(rf"CLICK {BOOKMARK} Left", after=start)
    # No XEmbed icon of the time without a watcher is left on the screen.
    assert probe.windows() == {}


# ---------------------------------------------------------------- the popover


def show_popover_from_the_icon(desktop, probe, icon):
    start = probe.mark()
    desktop.click(*icon.center)
    probe.wait_line(rf"CLICK {BOOKMARK} Left", after=start)
    probe.wait_line(rf"ANCHOR {BOOKMARK} .*", after=start)
    return wait_until(probe.windows, 30, "the popover on the screen")


@pytest.mark.parametrize("how", [
    "outside click",
    "Escape",
    # The popover keeps its grab until the release, so the panel, whose systray activates on
    # a release, never sees the click and does not open it again.
    "click on its icon",
])
def test_popover_hangs_below_the_icon_and_closes_once(desktop, start_probe, picture, how):
    probe = start_probe()
    bookmark_item(probe, picture, handler="popover")
    probe.send("popover-size 400 300")
    icon = locate_icon(desktop, MAGENTA)
    panel = desktop.panel_rect()
    (wid, popover), = show_popover_from_the_icon(desktop, probe, icon).items()
    desktop.screenshot(f"platform-popover-{how.replace(' ', '-')}")
    # The content size is the room inside the frame; the window has the frame around it.
    assert (popover.width, popover.height) == (400 + 2 * POPOVER_FRAME, 300 + 2 * POPOVER_FRAME), popover
    # Its top edge at the panel's bottom edge, the icon above it, all of it on the screen.
    bottom = panel.y + panel.height
    assert bottom <= popover.y <= bottom + 2, (popover, panel)
    assert popover.x <= icon.center[0] < popover.x + popover.width, (popover, icon)
    assert popover.inside(Rect(0, 0, *desktop.screen_size())), popover
    assert "_NET_WM_STATE_SKIP_TASKBAR" in desktop.run(["xprop", "-id", str(wid), "_NET_WM_STATE"]).stdout

    start = probe.mark()
    if how == "outside click":
        desktop.click(popover.x - 200, popover.y + 300)
    elif how == "Escape":
        desktop.key("Escape")
    else:
        # A click as a hand makes it: the button is down for a moment.
        desktop.move_pointer(*icon.center)
        desktop.xdotool("mousedown", 1)
        time.sleep(0.15)
        desktop.xdotool("mouseup", 1)
    probe.wait_line(r"POPOVER-CLOSED 1", after=start)
    # Closed once, and the click that closed it opened nothing again.
    assert probe.lines_matching(r"POPOVER-CLOSED .*|CLICK .*", after=start) == ["POPOVER-CLOSED 1"]
    wait_until(lambda: not probe.windows(), 30, "the popover to leave the screen")
    assert probe.ask("popover-state", "POPOVER") == "POPOVER shown=0 size=400x300"


def test_popover_shown_leaves_the_keyboard_where_it_was_until_made_key_or_clicked(desktop, start_probe):
    probe = start_probe()
    probe.send("window w 100 300 320 240", "show w")
    window = desktop.wait_for_window(name="^Probe w$")
    wait_until(lambda: desktop.active_window() == window.id, 30, "the probe's window to have the keyboard")
    probe.send("popover-size 300 200")

    def shown_popover():
        return [(wid, rect) for wid, rect in probe.windows().items() if wid != window.id]

    for how in ("made key", "clicked into"):
        start = probe.mark()
        probe.send("popover-at 640 100 1 1")
        ((wid, popover),) = wait_until(shown_popover, 30, "the popover on the screen")
        time.sleep(1)  # room for the focus to move, which it must not
        assert desktop.active_window() == window.id, how
        if how == "made key":
            probe.send("popover-key")
        else:
            desktop.click(popover.x + popover.width // 2, popover.y + popover.height // 2)
        wait_until(lambda: desktop.active_window() == wid, 30, f"the popover to have the keyboard, {how}")
        # With the keyboard it closes on Escape.
        desktop.key("Escape")
        probe.wait_line(r"POPOVER-CLOSED \d+", after=start)
        wait_until(lambda: not shown_popover(), 30, "the popover to leave the screen")
        probe.send("show w")
        wait_until(lambda: desktop.active_window() == window.id, 30, "the probe's window to have the keyboard again")


# ---------------------------------------------------------------- the web view


def show_web_popover(probe):
    """The popover with its web view, on the screen and with the keyboard: pages are loaded
    where they show."""
    probe.send("popover-size 640 480", "popover-at 640 100 1 1")
    ((wid, popover),) = wait_until(probe.windows, 30, "the popover on the screen").items()
    probe.send("popover-key")
    wait_until(lambda: probe.desktop.active_window() == wid, 30, "the popover to have the keyboard")
    return popover


def wait_for_page_painted(desktop, popover, name):
    """Waits until the page's white fills the popover below its label; saves a screenshot."""
    def painted():
        page = desktop.capture(name, popover).find_color("ffffff", tolerance=0, min_pixels=10000)
        return page and page.width >= popover.width - 4 and page.height >= popover.height - 40 and page

    wait_until(painted, PAGE_TIMEOUT, "the page to be painted in the popover")


@pytest.mark.parametrize("agent", ["WrenlightProbe/1.0 (X11; end-to-end test)", ""])
def test_page_loads_with_the_agent_given(desktop, start_probe, agent):
    probe = start_probe()
    popover = show_web_popover(probe)
    probe.send(f"agent {agent}".rstrip())
    url = desktop.url("/ua.html")
    probe.load(url)
    sent = desktop.requests_for("/ua.html")[-1]["user_agent"]
    if agent:
        assert sent == agent
    else:
        # No agent of ours: the engine's own.
        assert "AppleWebKit" in sent and "WrenlightProbe" not in sent, sent
    assert probe.wait_for_title(f"UA: {sent}") == {"url": url, "loading": False, "agent": agent, "title": f"UA: {sent}"}
    wait_for_page_painted(desktop, popover, f"platform-ua-{'custom' if agent else 'engine'}")


@pytest.mark.parametrize("tabs", [pytest.param(2, id="link-to-a-new-window"),
                                  pytest.param(3, id="window.open-from-a-button")])
def test_new_window_request_is_reported_and_loaded_in_the_same_view(desktop, start_probe, tabs):
    probe = start_probe()
    popover = show_web_popover(probe)
    probe.load(desktop.url("/page.html"))
    wait_for_page_painted(desktop, popover, "platform-new-window")
    start = probe.mark()
    # The popover has the keyboard: Tab walks the page's links and buttons in order.
    desktop.key(*["Tab"] * tabs, "Return")
    second = desktop.url("/second.html")
    probe.wait_line(rf"NEW-WINDOW {re.escape(second)}", PAGE_TIMEOUT, after=start)
    probe.wait_line(rf"FINISHED {re.escape(second)}", PAGE_TIMEOUT, after=start)
    probe.wait_for_title("Wrenlight Second Page")
    # No window was opened for it.
    assert list(probe.windows().values()) == [popover]


def test_load_still_running_after_its_time_out_is_stopped(desktop, start_probe):
    probe = start_probe()
    start = probe.mark()
    began = time.monotonic()
    probe.send("load " + desktop.url("/slow.html?seconds=60") + " 2")
    probe.wait_line(r"LOADING 1", after=start)
    probe.wait_line(r"LOADING 0", 30, after=start)
    assert time.monotonic() - began < 30
    assert probe.lines_matching(r"FINISHED .*", after=start) == []
    assert probe.web_state()["loading"] is False


def test_pausing_stops_media_in_the_page_and_its_cross_origin_frame(desktop, start_probe):
    desktop.reset_fixture()
    probe = start_probe()
    show_web_popover(probe)
    probe.load(desktop.url("/media.html"))
    elements = [("main", "audio"), ("child", "audio")]
    if desktop.env["WL_E2E_MEDIA_VIDEO"]:
        elements.append(("main", "video"))

    def advancing(frame, element):
        report = desktop.media_report(frame)
        return report and report.get(element) == "playing" and float(report[element + "_time"]) > 0.3

    for frame, element in elements:
        wait_until(lambda: advancing(frame, element), MEDIA_TIMEOUT, f"{frame} {element} to play")
    paused_at = time.time()
    probe.send("pause")
    for frame, element in elements:
        desktop.wait_for_media(frame, element, "paused", MEDIA_TIMEOUT, fresh_after=paused_at)

    # And they stay paused: two later reports of each frame show the same time.
    def reports_after(moment):
        frames = desktop.fixture_state()["frames"]
        return all(frames[f]["at"] > moment for f in ("main", "child")) and frames

    moment = time.time()
    first = wait_until(lambda: reports_after(moment), 30, "fresh reports")
    later = max(r["at"] for r in first.values())
    second = wait_until(lambda: reports_after(later), 30, "later reports")
    for frame, element in elements:
        assert second[frame][element] == "paused", second
        assert second[frame][element + "_time"] == first[frame][element + "_time"], (first, second)


def test_cookie_survives_a_restart_and_removing_website_data_removes_it(desktop, start_probe):
    value = f"kept{time.monotonic_ns()}"
    probe = start_probe()
    probe.load(desktop.url(f"/set-cookie.html?value={value}"))
    assert probe.stop() == 0

    # The same data folders, a new process.
    probe = start_probe()
    cookies = desktop.url("/cookies.html")
    probe.load(cookies)
    probe.wait_for_title(f"Cookies: wl_fixture={value}")
    assert desktop.requests_for("/cookies.html")[-1]["cookie"] == f"wl_fixture={value}"

    start = probe.mark()
    probe.send("clear-data")
    probe.wait_line(r"CLEARED", 30, after=start)
    probe.load(cookies)
    probe.wait_for_title("Cookies: none")
    assert desktop.requests_for("/cookies.html")[-1]["cookie"] == ""


# ---------------------------------------------------------------- windows


def window_state(desktop, wid):
    return desktop.run(["xprop", "-id", str(wid), "_NET_WM_STATE"]).stdout


@pytest.mark.parametrize("level, above", [("floating", True), ("normal", False)])
def test_window_level_is_keep_above_only_when_floating(desktop, start_probe, level, above):
    probe = start_probe()
    probe.send("window w 300 200 320 240", f"level w {level}", "show w")
    window = desktop.wait_for_window(name="^Probe w$")
    # The content where it was asked for, and the frame around it with the decorations.
    assert window.geometry == Rect(300, 200, 320, 240)
    m = re.fullmatch(r"FRAME w (-?\d+) (-?\d+) (\d+) (\d+) visible=1 level=(\w+)", probe.ask("frame w", "FRAME"))
    frame = Rect(*map(int, m.groups()[:4]))
    assert window.geometry.inside(frame) and frame.height > window.geometry.height, frame
    assert m.group(5) == level.capitalize()
    wait_until(lambda: ("_NET_WM_STATE_ABOVE" in window_state(desktop, window.id)) == above, 30,
               f"the window manager to keep the window above: {above}")
    # The level changes while it shows, too.
    probe.send(f"level w {'normal' if above else 'floating'}")
    wait_until(lambda: ("_NET_WM_STATE_ABOVE" in window_state(desktop, window.id)) != above, 30,
               "the window manager to take the new level")


def test_window_closed_by_the_window_manager_reports_will_close(desktop, start_probe):
    probe = start_probe()
    probe.send("window w 300 200 320 240", "show w")
    window = desktop.wait_for_window(name="^Probe w$")
    desktop.xdotool("windowactivate", "--sync", window.id)
    start = probe.mark()
    # xfwm4's own shortcut: the window manager asks the window to close (WM_DELETE_WINDOW).
    desktop.key("alt+F4")
    probe.wait_line(r"WILL-CLOSE w", after=start)
    wait_until(lambda: not desktop.find_windows(name="^Probe w$"), 30, "the window to go")
    assert probe.lines_matching(r"WILL-CLOSE .*", after=start) == ["WILL-CLOSE w"]
    assert probe.ask("frame w", "FRAME").endswith("visible=0 level=Normal")
    # It can be shown again: closing only hid it.
    probe.send("show w")
    desktop.wait_for_window(name="^Probe w$")


# ---------------------------------------------------------------- files and notifications


def replace_by_rename(path, text):
    """How sync tools replace a file: a new one beside it, renamed over it."""
    temporary = path.parent / f".{path.name}.tmp"
    temporary.write_text(text)
    os.replace(temporary, path)


def test_a_watched_link_into_a_synced_folder_reports_its_target_replaced_and_itself_retargeted(
        desktop, start_probe, tmp_path):
    data, synced = tmp_path / "watched", tmp_path / "synced"
    data.mkdir()
    synced.mkdir()
    for name in ("bookmarks.json", "other.json"):
        (synced / name).write_text("{}")
    link = data / "bookmarks.json"
    link.symlink_to("../synced/bookmarks.json")
    probe = start_probe()
    probe.send(f"watch {link}")

    def reported(change):
        start = probe.mark()
        change()
        probe.wait_line(rf"FILE-CHANGED {re.escape(str(link))}", after=start)

    def point_elsewhere():
        new_link = data / ".bookmarks.json.new"
        new_link.symlink_to("../synced/other.json")
        os.replace(new_link, link)

    reported(lambda: replace_by_rename(synced / "bookmarks.json", '{"bookmarks": []}'))
    reported(point_elsewhere)
    # The watch has moved to the new target.
    reported(lambda: (synced / "other.json").write_text('{"bookmarks": []}'))
    probe.send(f"unwatch {link}")


@pytest.fixture
def notifications(desktop):
    service = NotificationStandIn(desktop)
    yield service
    service.stop()


def test_a_notification_reaches_the_desktops_notification_service(desktop, start_probe, notifications):
    probe = start_probe()
    mark = notifications.mark()
    probe.send("notify Unsaved The bookmarks could not be saved: no space left")
    note = notifications.notified(after=mark)
    assert (note["app_name"], note["summary"], note["body"]) == (
        "Wrenlight", "Unsaved", "The bookmarks could not be saved: no space left")


# ---------------------------------------------------------------- no watcher: XEmbed


@pytest.fixture
def xembed_probe(xembed_desktop, folders):
    start, probes = _probe_runner(xembed_desktop, folders)
    yield start()
    for probe in probes:
        assert probe.stop() == 0, f"platform_probe failed; see {probe.log_path}"


def test_without_a_watcher_the_item_shows_in_the_xembed_tray(xembed_desktop, xembed_probe, picture):
    d, probe = xembed_desktop, xembed_probe
    probe.send(f"item {BOOKMARK}", f"image {BOOKMARK} file {picture(MAGENTA)}", f"on-click {BOOKMARK} popover",
               "popover-size 300 200")
    tray = d.wait_for_window(class_="trayer").geometry
    icon = locate_icon(d, MAGENTA, tray)
    d.screenshot("platform-xembed", tray)
    start = probe.mark()
    d.click(*icon.center)
    probe.wait_line(rf"CLICK {BOOKMARK} Left", after=start)
    # The anchor is the icon itself here, and the popover hangs below it.
    m = probe.wait_line(rf"ANCHOR {BOOKMARK} (-?\d+) (-?\d+) (\d+) (\d+)", after=start)
    anchor = Rect(*map(int, m.groups()))
    assert icon.inside(anchor) and anchor.inside(tray), (icon, anchor, tray)
    # The probe's other window is the icon, embedded in the tray.
    outside_the_tray = lambda: [r for r in probe.windows().values() if not r.inside(tray)]  # noqa: E731
    (popover,) = wait_until(outside_the_tray, 30, "the popover on the screen")
    # (Kept off trayer's strut, which may reach a pixel further down than the icon.)
    assert anchor.y + anchor.height <= popover.y <= tray.y + tray.height + 1, (popover, anchor, tray)
    assert popover.x <= icon.center[0] < popover.x + popover.width, (popover, icon)
    d.key("Escape")
    probe.wait_line(r"POPOVER-CLOSED 1", after=start)
