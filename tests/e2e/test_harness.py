"""The test desktop itself works: the tray host sees an item, drives its menu,
draws its icon, survives a restart, the XEmbed-only desktop has no watcher,
and the fixture server serves what the browser tests will load.

The item here is standin_sni.py, which talks to the bus the way our program's
items do, so what these tests find about xfce4-panel holds for our program too.
"""

import os
import re
import stat
import subprocess
import time

import pytest

from wl_e2e import HERE, PYTHON, Desktop, StandIn, wait_until

PIXMAP = "ff00ff"


@pytest.fixture
def standin(desktop):
    item = StandIn(desktop)
    yield item
    item.stop()
    desktop.wait_for_no_item(item.id)


def _locate_icon(desktop, color=PIXMAP):
    """The on-screen rectangle of an item drawn from a solid IconPixmap."""
    panel = desktop.panel_rect()
    return wait_until(lambda: desktop.capture("locate", panel).find_color(color), 30, f"a {color} icon in the panel")


# ---------------------------------------------------------------- the desktop


def test_desktop_lives_in_its_own_folders_display_and_bus(desktop):
    env = desktop.env
    for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        assert env[key].startswith(desktop.root + "/"), key
        assert os.path.isdir(env[key]), key
    assert stat.S_IMODE(os.stat(env["XDG_RUNTIME_DIR"]).st_mode) == 0o700
    assert env["DBUS_SESSION_BUS_ADDRESS"].startswith(f"unix:path={env['XDG_RUNTIME_DIR']}/")
    assert desktop.screen_size() == (1280, 800)
    # Only the desktop's own cookie opens the display.
    denied = subprocess.run(["xdotool", "getdisplaygeometry"], env={**desktop.child_env(), "XAUTHORITY": "/dev/null"},
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    assert denied.returncode != 0


def test_panel_runs_along_the_top_and_hosts_status_items(desktop):
    panel = desktop.panel_rect()
    assert (panel.x, panel.y, panel.width) == (0, 0, 1280)
    assert 28 <= panel.height <= 40
    assert desktop.name_has_owner("org.kde.StatusNotifierWatcher")
    assert desktop.watcher_property("IsStatusNotifierHostRegistered") is True
    assert desktop.selection_owner("_NET_SYSTEM_TRAY_S0") != 0, "the systray also hosts XEmbed icons"
    # Our configuration, not the system's default panels, which the panel
    # would migrate for a HOME without one.
    assert [w.geometry.y for w in desktop.find_windows(class_="xfce4-panel") if w.geometry.width > 10] == [0]
    query = lambda prop: desktop.run(["xfconf-query", "-c", "xfce4-panel", "-p", prop]).stdout.split()  # noqa: E731
    assert query("/plugins/plugin-2") == ["systray"]


# ---------------------------------------------------------------- D-Bus side of an item


def test_item_is_listed_by_the_watcher_with_its_properties(desktop, standin):
    item = desktop.wait_for_item("standin")
    unique_name = standin.events(event="ready")[0]["unique_name"]
    assert (item.name, item.path) == (unique_name, "/StatusNotifierItem")
    props = item.properties()
    expected = {
        "Id": "standin",
        "Title": "Stand-in",
        "Status": "Active",
        "IconName": "dialog-information",
        "IconPixmap": [],
        "ItemIsMenu": False,
        "Menu": "/StatusNotifierItem/Menu",
        "ToolTip": ("", [], "Stand-in", "A stand-in tray item"),
    }
    assert {k: props[k] for k in expected} == expected


def test_menu_layout_reads_as_a_tree_of_entries(desktop, standin):
    menu = desktop.wait_for_item("standin").menu()
    root = menu.root()
    shown = [(n.text, n.type, n.enabled, n.visible, n.toggle_type, n.toggle_state, n.children_display, n.shortcut)
             for n in root.walk()]
    assert shown == [
        ("", "standard", True, True, "", -1, "submenu", []),
        ("Say Hello", "standard", True, True, "", -1, "", [["Control", "h"]]),
        ("", "separator", True, True, "", -1, "", []),
        ("Checked", "standard", True, True, "checkmark", 1, "", []),
        ("Disabled", "standard", False, True, "", -1, "", []),
        ("More", "standard", True, True, "", -1, "submenu", []),
        ("Inner", "standard", True, True, "", -1, "", []),
    ], root.outline()
    assert root.find("Say Hello").label == "Say _Hello"
    _, more = menu.layout(parent=root.find("More").id)
    assert [c.text for c in more.children] == ["Inner"]
    _, shallow = menu.layout(depth=0)
    assert shallow.children == []


def test_clicked_event_reaches_the_item(desktop, standin):
    menu = desktop.wait_for_item("standin").menu()
    hello = menu.click("Say Hello")
    event = standin.wait_event(event="menu-event", id=hello)
    assert event["event_id"] == "clicked"
    menu.click("Checked")
    wait_until(lambda: menu.root().find("Checked").toggle_state == 0, 30, "the checkmark to clear")


@pytest.mark.parametrize("call, args, method", [
    ("activate", (10, 20), "Activate"),
    ("secondary_activate", (30, 40), "SecondaryActivate"),
    ("context_menu", (50, 60), "ContextMenu"),
    ("scroll", (3, "horizontal"), "Scroll"),
])
def test_item_methods_reach_the_item(desktop, standin, call, args, method):
    item = desktop.wait_for_item("standin")
    getattr(item, call)(*args)
    assert standin.wait_event(event="item-call", method=method)["args"] == list(args)


# ---------------------------------------------------------------- what the panel shows and does


@pytest.mark.parametrize("kind, options", [
    ("themed", {"icon_name": "dialog-information"}),
    ("pixmap", {"icon_name": "", "pixmap_color": PIXMAP}),
])
def test_panel_draws_the_items_icon(desktop, kind, options):
    panel = desktop.panel_rect()
    desktop.move_pointer(640, 400)  # No hover highlight or tooltip in the way.
    before = desktop.capture(f"panel-without-{kind}-icon", panel)
    item = StandIn(desktop, item_id=f"icon-{kind}", **options)
    try:
        desktop.wait_for_item(item.id)
        changed = wait_until(lambda: before.diff_bbox(desktop.capture(f"panel-with-{kind}-icon", panel)), 30,
                             "the icon to appear in the panel")
        desktop.screenshot(f"screen-with-{kind}-icon")
        assert changed.inside(panel)
        assert 12 <= changed.width <= panel.height and 12 <= changed.height <= panel.height, changed
        if "pixmap_color" in options:
            assert _locate_icon(desktop) == changed
    finally:
        item.stop()
    wait_until(lambda: before.diff_bbox(desktop.capture(f"panel-without-{kind}-icon", panel)) is None, 30,
               "the icon to leave the panel")


# How xfce4-panel 4.18's systray answers pointer input on an item; our
# program's tray code relies on exactly this.
@pytest.mark.parametrize("case, button, item_is_menu, expect", [
    ("left click activates", 1, False, ("Activate", "point")),
    ("middle click is secondary activate", 2, False, ("SecondaryActivate", "point")),
    ("scrolling up scrolls by -1", 4, False, ("Scroll", [-1, "vertical"])),
    ("right click shows the exported menu", 3, False, "menu"),
    ("left click shows the menu of an ItemIsMenu item", 1, True, "menu"),
])
def test_pointer_on_the_icon(desktop, case, button, item_is_menu, expect):
    item = StandIn(desktop, item_id="pointer", icon_name="", pixmap_color=PIXMAP, item_is_menu=item_is_menu)
    try:
        desktop.wait_for_item("pointer")
        icon = _locate_icon(desktop)
        start = time.time()
        desktop.click(*icon.center, button=button)
        if expect == "menu":
            menu = wait_until(desktop.popup_menus, 30, "the host's menu")[0]
            desktop.screenshot(f"host-menu-{button}-{int(item_is_menu)}")
            assert menu.geometry.y >= icon.y + icon.height - 1, "the menu opens below the icon"
            desktop.key("Escape")
            wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
            names = [name for name, _ in item.calls(after=start)]
            assert "AboutToShowGroup" in names or "AboutToShow" in names
            assert not {"Activate", "ContextMenu"} & set(names), names
        else:
            method, args = expect
            call = item.wait_event(event="item-call", method=method, after=start)
            if args == "point":
                assert icon.contains(*call["args"]), (call["args"], icon)
            else:
                assert call["args"] == args
    finally:
        item.stop()
        desktop.wait_for_no_item("pointer")
        desktop.move_pointer(640, 400)


def test_entry_picked_in_the_hosts_menu_is_clicked_on_the_item(desktop):
    item = StandIn(desktop, item_id="picker", icon_name="", pixmap_color=PIXMAP)
    try:
        desktop.wait_for_item("picker")
        desktop.click(*_locate_icon(desktop).center, button=3)
        wait_until(desktop.popup_menus, 30, "the host's menu")
        desktop.key("Down", "Return")
        assert item.wait_event(event="menu-event")["id"] == 1  # "Say Hello", the first entry
        wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")
    finally:
        item.stop()
        desktop.wait_for_no_item("picker")
        desktop.move_pointer(640, 400)


def test_item_registers_again_when_the_panel_restarts(desktop):
    item = StandIn(desktop, item_id="survivor", icon_name="", pixmap_color=PIXMAP)
    try:
        desktop.wait_for_item("survivor")
        first = item.events(event="registered")
        assert len(first) == 1
        desktop.restart_panel()
        again = item.wait_event(event="registered", after=first[0]["time"])
        assert again["watcher"] != first[0]["watcher"]
        assert item.events(event="watcher-vanished")
        desktop.wait_for_item("survivor")
        _locate_icon(desktop)
        desktop.screenshot("after-panel-restart")
    finally:
        item.stop()
        desktop.wait_for_no_item("survivor")


# ---------------------------------------------------------------- XEmbed-only desktop


def test_xembed_desktop_has_a_tray_but_no_watcher(xembed_desktop):
    d = xembed_desktop
    assert not d.name_has_owner("org.kde.StatusNotifierWatcher")
    assert d.selection_owner("_NET_SYSTEM_TRAY_S0") != 0
    item = StandIn(d, item_id="legacy", xembed_fallback=True)
    try:
        item.wait_event(event="xembed-geometry")
        tray = d.wait_for_window(class_="trayer")
        assert tray.geometry.y == 0 and tray.geometry.width >= 16
        d.screenshot("xembed-tray")
        start = time.time()
        d.click(*tray.geometry.center, button=1)
        item.wait_event(event="xembed-activate", after=start)
        assert not item.events(event="registered")
    finally:
        item.stop()


# ---------------------------------------------------------------- fixture server


@pytest.mark.parametrize("path, headers, title", [
    ("/", {}, "Wrenlight Fixture Page"),
    ("/page.html", {}, "Wrenlight Fixture Page"),
    ("/second.html", {}, "Wrenlight Second Page"),
    ("/ua.html", {"User-Agent": "Harness/1.0 <probe>"}, "UA: Harness/1.0 &lt;probe&gt;"),
    ("/cookies.html", {}, "Cookies: none"),
    ("/cookies.html", {"Cookie": "a=1; b=2"}, "Cookies: a=1; b=2"),
    ("/set-cookie.html?value=kept", {}, "Cookie Set: wl_fixture=kept"),
    ("/media.html", {}, "Wrenlight Media Page"),
    ("/slow.html?seconds=0.1", {}, "Wrenlight Slow Page"),
])
def test_fixture_pages(desktop, path, headers, title):
    status, _, body = desktop.http_get(path, headers)
    assert status == 200
    assert re.search(r"<title>(.*)</title>", body).group(1) == title


def test_fixture_pages_carry_what_the_browser_tests_check(desktop):
    _, headers, body = desktop.http_get("/ua.html", {"User-Agent": "Harness/2.0"})
    assert '<pre id="ua">Harness/2.0</pre>' in body
    _, headers, _ = desktop.http_get("/set-cookie.html?value=kept")
    assert headers["Set-Cookie"].startswith("wl_fixture=kept; Max-Age=31536000;")

    _, _, media = desktop.http_get("/media.html")
    assert re.search(r'<audio id="audio" src="/media/tone.wav" loop autoplay muted', media)
    assert f'src="{desktop.other_url("/frame-media.html")}"' in media
    if desktop.env["WL_E2E_MEDIA_VIDEO"]:
        assert '<video id="video" src="/media/clip.webm"' in media
    _, _, audible = desktop.http_get("/media.html?muted=0")
    assert " muted controls" not in audible and "frame-media.html?muted=0" in audible
    status, _, frame = desktop.http_get("/frame-media.html", other=True)
    assert status == 200 and 'data-frame="child"' in frame

    status, headers, _ = desktop.http_get("/media/tone.wav", {"Range": "bytes=0-11"})
    assert (status, headers["Content-Range"].split("/")[0]) == (206, "bytes 0-11")
    status, headers, _ = desktop.http_get("/icon.png")
    assert status == 200 and headers["Content-Type"] == "image/png"
    assert desktop.http_get("/icon.png", {"If-None-Match": headers["ETag"]})[0] == 304
    assert desktop.http_get("/missing.html")[0] == 404


def test_fixture_state_collects_reports_and_requests(desktop):
    desktop.reset_fixture()
    desktop.http_get("/report?frame=main&audio=playing&audio_time=1.50")
    desktop.http_get("/report?frame=child&audio=paused", other=True)
    desktop.http_get("/second.html", {"User-Agent": "Harness/3.0"})
    state = desktop.fixture_state()
    assert {f: r["audio"] for f, r in state["frames"].items()} == {"main": "playing", "child": "paused"}
    assert [r["user_agent"] for r in desktop.requests_for("/second.html")] == ["Harness/3.0"]
    desktop.reset_fixture()
    assert desktop.fixture_state()["frames"] == {}


def test_media_fixtures_play_in_webkitgtk_on_this_desktop(desktop):
    pytest.importorskip("gi.repository.WebKit2", reason="gir1.2-webkit2-4.1 is not installed")
    desktop.reset_fixture()
    probe = desktop.spawn([PYTHON, os.path.join(HERE, "webview_probe.py"), desktop.url("/media.html")],
                          name="webview-probe")
    try:
        elements = [("main", "audio"), ("child", "audio")]
        if desktop.env["WL_E2E_MEDIA_VIDEO"]:
            elements.append(("main", "video"))
        for frame, element in elements:
            def advancing():
                report = desktop.media_report(frame)
                return report and report.get(element) == "playing" and float(report[element + "_time"]) > 0.3

            wait_until(advancing, 30, f"{frame} {element} to play")
        window = desktop.wait_for_window(name="^webview-probe$")
        # The heading's black text shows once the page has been painted.
        wait_until(lambda: desktop.capture("webview-media", window.geometry).find_color("000000", min_pixels=200),
                   10, "the page to be painted")
    finally:
        desktop.stop(probe)


# ---------------------------------------------------------------- down


def test_down_stops_everything_and_removes_its_folder():
    up = subprocess.run([os.path.join(HERE, "desktop.sh"), "up", "--no-fixture"], stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, text=True, timeout=120)
    assert up.returncode == 0, up.stderr
    d = Desktop.from_env_file(up.stdout.strip())
    # A process a test started and forgot is stopped too.
    stray = subprocess.Popen(["sleep", "600"], env=d.child_env(), start_new_session=True)
    pids = [int(open(os.path.join(d.root, "pids", f)).read()) for f in os.listdir(os.path.join(d.root, "pids"))]
    display = d.env["DISPLAY"]
    subprocess.run([os.path.join(HERE, "desktop.sh"), "down", d.env_file], check=True, timeout=60)
    assert stray.wait(5) is not None
    for pid in pids:
        assert not os.path.exists(f"/proc/{pid}") or open(f"/proc/{pid}/stat").read().split(") ")[1][0] == "Z"
    assert not os.path.exists(d.root)
    assert not os.path.exists(f"/tmp/.X11-unix/X{display[1:]}")
