"""The program's windows as a person meets them: the resize strips of the popover and of a
detached window dragged with the pointer, detached windows opened from a bookmark's tray
icon and its menu (kept above others, lowered at once, silenced when closed), and the about
window.

Each test starts `wrenlight` (see test_wrenlight.py) with bookmarks of its own. What counts
is what the desktop shows (windows, their geometry and window-manager state, read with
xwininfo and xprop), the bookmarks file, the program's log, and what the fixture server was
asked for.
"""

import json
import os
import re
import time

import pytest

from test_wrenlight import POPOVER_FRAME, WRENLIGHT, bookmark, web_area, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import HERE, PYTHON, Rect, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

MINIMUM = 320
STRIP = 5
# The pages' media take their time to start and to report under load.
MEDIA_TIMEOUT = 30


# ---------------------------------------------------------------- helpers


def work_area(desktop):
    """The window manager's work area of the screen: below the panel."""
    out = desktop.run(["xprop", "-root", "_NET_WORKAREA"]).stdout
    x, y, width, height = map(int, re.findall(r"-?\d+", out.split("=", 1)[1])[:4])
    return Rect(x, y, width, height)


def window_property(desktop, wid, name):
    return desktop.run(["xprop", "-id", str(wid), name], check=False).stdout


def is_kept_above(desktop, wid):
    return "_NET_WM_STATE_ABOVE" in window_property(desktop, wid, "_NET_WM_STATE")


def named_windows(desktop, app, name):
    return [w for w in desktop.find_windows(pid=app.proc.pid) if w.name == name]


def detached_window(desktop, app, title, timeout=30):
    return wait_until(lambda: named_windows(desktop, app, title), timeout, f"the detached window {title!r}")[0]


def drag(desktop, start, offset, steps=8):
    """Presses the primary button at `start`, moves the pointer by `offset` in `steps`, and
    releases it: one xdotool run, so the whole drag reaches the program at once."""
    x, y = start
    dx, dy = offset
    moves = []
    for i in range(1, steps + 1):
        moves += ["mousemove", x + dx * i // steps, y + dy * i // steps]
    desktop.move_pointer(x, y)
    desktop.xdotool("mousedown", 1, *moves, "mouseup", 1)


def strip_point(rect, strip, inset):
    """The middle of a resize strip of a browser view shown in `rect`, `inset` pixels in from
    its edges (the popover's frame)."""
    middle = STRIP // 2
    if strip == "left":
        return rect.x + inset + middle, rect.y + rect.height // 2
    if strip == "right":
        return rect.x + rect.width - inset - 1 - middle, rect.y + rect.height // 2
    return rect.x + rect.width // 2, rect.y + rect.height - inset - 1 - middle


class Log:
    """The program's log from a point on: the run's own lines, as the desktop's log file
    gathers every run of a module."""

    def __init__(self, app):
        self.path = app.log_file
        self.mark()

    def mark(self):
        self.start = os.path.getsize(self.path)

    def lines(self, text):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(self.start)
            return [line.rstrip("\n") for line in f if text in line]


def stored(app, bookmark_id):
    return next(b for b in app.read_bookmarks() if b["id"] == bookmark_id)


def web_process_rss(pid):
    """The resident memory, in bytes, of each web process below the program `pid` (started by
    it directly or through a sandbox helper)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8") as f:
                    stat = f.read()
            except OSError:
                continue
            # The name is in parentheses and may hold spaces; the parent's id follows it.
            parents[int(entry)] = (int(stat.rsplit(")", 1)[1].split()[1]), stat.split("(", 1)[1].rsplit(")", 1)[0])
    below = {pid}
    for _ in range(4):
        below |= {p for p, (parent, _) in parents.items() if parent in below}
    sizes = []
    for p in below:
        if parents.get(p, (0, ""))[1].startswith("WebKitWebProces"):
            try:
                with open(f"/proc/{p}/status", encoding="utf-8") as f:
                    rss = next(line for line in f if line.startswith("VmRSS:"))
            except (OSError, StopIteration):
                continue
            sizes.append(int(rss.split()[1]) * 1024)
    return sizes


def controls(desktop, app, window):
    """What a screen reader sees in the program's windows named `window`."""
    out = desktop.run([PYTHON, os.path.join(HERE, "accessibility_tree.py"), str(app.proc.pid), window],
                      timeout=30).stdout
    return [n for n in json.loads(out) if n["window"] == window and n["showing"]]


# ---------------------------------------------------------------- the resize strips

# Each drag of the sequence: the strip, how far the pointer goes, the size it leaves (from a
# view of 500 by 450). Dragging the right strip leftwards, the left one rightwards and the
# bottom one up shrinks the view; never below 320 either way.
DRAGS = [
    ("right", (-80, 0), (420, 450)),
    ("left", (-60, 0), (480, 450)),
    ("bottom", (0, 50), (480, 500)),
    ("right", (-400, 0), (MINIMUM, 500)),
    ("bottom", (0, -400), (MINIMUM, MINIMUM)),
]


@pytest.mark.parametrize("host", ["popover", "detached window"])
def test_dragging_a_strip_resizes_by_the_distance_not_below_320_and_saves_once(desktop, wrenlight, host):
    title = "Dragged"
    app = wrenlight(bookmarks=[bookmark("dragged", title, desktop.url("/page.html"), isAddedToMenuBar=True,
                                        preferredWidth=500, preferredHeight=450)])
    log = Log(app)
    if host == "popover":
        app.choose(title, title)

        def shown():
            return app.popover()
        inset = POPOVER_FRAME
    else:
        desktop.wait_for_item("wrenlight-dragged").menu().click("Detach Window")

        def shown():
            return detached_window(desktop, app, title).geometry
        inset = 0
    def content_size(r):
        # The popover's frame lies around the view, outside the size the view is given.
        return r.width - 2 * inset, r.height - 2 * inset

    rect = shown()
    app.page_shown("windows-dragged-page", rect, frame=inset)
    assert content_size(rect) == (500, 450), rect
    corner = (rect.x, rect.y)

    for strip, offset, size in DRAGS:
        log.mark()
        drag(desktop, strip_point(rect, strip, inset), offset)
        rect = wait_until(lambda: (lambda r: r if content_size(r) == size else None)(shown()), 30,
                          f"the {host} at {size} after dragging the {strip} strip by {offset}")
        if host == "detached window":
            # The window grows and shrinks at its right and bottom edges.
            assert (rect.x, rect.y) == corner, (rect, corner)
        # One write of the file for the whole drag, with the last size, half a second later.
        saved = f"DEBUG: Saved debounced size for {title}: ({size[0]:.1f}, {size[1]:.1f})"
        wait_until(lambda: log.lines("DEBUG: Saved debounced size"), 30, "the size to be saved")
        time.sleep(1)  # room for a second save that must not come
        assert [line.split("DEBUG: ", 1)[1] for line in log.lines("DEBUG: Saved debounced size")] == [
            saved.split("DEBUG: ", 1)[1]]
        assert len(log.lines("DEBUG: BookmarkManager - Saved ")) == 1
        record = stored(app, "dragged")
        assert (record["preferredWidth"], record["preferredHeight"]) == size, record
    desktop.screenshot(f"windows-dragged-{host.split()[0]}-smallest")


def test_a_bookmark_sized_40000_opens_in_a_popover_no_larger_than_the_work_area(desktop, wrenlight):
    """A size no screen can hold, as a hand-edited file may have it, is shown at the work
    area's size at most; the page's web process stays small, and the file keeps the size."""
    title = "Huge"
    app = wrenlight(bookmarks=[bookmark("huge", title, desktop.url("/page.html"),
                                        preferredWidth=40000, preferredHeight=40000)])
    area = work_area(desktop)
    app.choose(title, title)
    popover = wait_until(lambda: (lambda r: r if r.width <= area.width and r.height <= area.height else None)(
        app.popover()), 30, f"the popover within the work area {area}")
    app.page_shown("windows-huge-page", popover, timeout=60)
    popover = app.popover()
    desktop.screenshot("windows-huge-popover")
    # As large as the work area allows, and inside it, frame and all.
    assert (popover.width, popover.height) == (area.width, area.height), (popover, area)
    assert area.x <= popover.x and popover.x + popover.width <= area.x + area.width, (popover, area)
    assert area.y <= popover.y and popover.y + popover.height <= area.y + area.height, (popover, area)
    sizes = wait_until(lambda: web_process_rss(app.proc.pid), 30, "the web process")
    assert max(sizes) < 1 << 30, sizes
    record = stored(app, "huge")
    assert (record["preferredWidth"], record["preferredHeight"]) == (40000, 40000), record


def test_the_toolbar_fits_the_smallest_view_with_a_24_high_address_field(desktop, wrenlight):
    """At 320 points the toolbar's buttons keep their places and the address field takes what
    is left, 96 points, at its own height of 24: the theme's minimum width and height of a
    text field do not hold the window wider or the field taller."""
    title = "Narrow"
    app = wrenlight(bookmarks=[bookmark("narrow", title, desktop.url("/page.html"), isAddedToMenuBar=True,
                                        preferredWidth=MINIMUM, preferredHeight=400)])
    desktop.wait_for_item("wrenlight-narrow").menu().click("Detach Window")
    rect = detached_window(desktop, app, title).geometry
    assert (rect.width, rect.height) == (MINIMUM, 400), rect
    app.page_shown("windows-narrow-page", rect, frame=0)
    shot = desktop.capture("windows-narrow-toolbar", Rect(rect.x, rect.y, rect.width, 40))

    # The field is white inside a grey border; the toolbar around it is not white, and the
    # text inside it leaves white above and beside it.
    def white(x, y):
        return min(shot.pixel(x, y)) >= 252

    band_x, band_y = range(rect.x, rect.x + rect.width), range(rect.y, rect.y + 40)
    columns = [x for x in band_x if any(white(x, y) for y in band_y)]
    rows = [y for y in band_y if any(white(x, y) for x in band_x)]
    assert columns == list(range(columns[0], columns[-1] + 1)), columns
    assert rows == list(range(rows[0], rows[-1] + 1)), rows
    # One pixel of border around the white.
    field = Rect(columns[0] - 1, rows[0] - 1, len(columns) + 2, len(rows) + 2)
    # Back, forward and home (26 each, 2 apart) and 8 on either side before it.
    assert field == Rect(rect.x + 8 + 3 * 26 + 2 * 2 + 8, rect.y + 8, 96, 24), (field, rect)


# ---------------------------------------------------------------- detached windows


def test_a_detached_window_opens_in_the_work_area_kept_above_and_always_on_top_lowers_it_at_once(
        desktop, wrenlight):
    title = "Floating"
    # Short enough to fit below the panel on the test screen, or the window manager would
    # move it up.
    app = wrenlight(bookmarks=[bookmark("floating", title, desktop.url("/page.html"), isAddedToMenuBar=True,
                                        isAlwaysOnTop=True, preferredHeight=500)])
    item = desktop.wait_for_item("wrenlight-floating")
    item.menu().click("Detach Window")
    window = detached_window(desktop, app, title)
    area = work_area(desktop)
    assert window.geometry == Rect(area.x + 100, area.y + 100, 600, 500), (window, area)
    wait_until(lambda: is_kept_above(desktop, window.id), 30, "the window kept above others")
    app.page_shown("windows-floating-page", window.geometry, frame=0)
    # The window with the window manager's frame around it.
    left, right, top, bottom = map(int, re.findall(r"\d+", window_property(
        desktop, window.id, "_NET_FRAME_EXTENTS").split("=", 1)[1]))
    g = window.geometry
    desktop.screenshot("windows-detached-window",
                       Rect(g.x - left, g.y - top, g.width + left + right, g.height + top + bottom))

    item.menu().click("Always on Top")
    wait_until(lambda: not is_kept_above(desktop, window.id), 30, "the window lowered to the normal level")
    wait_until(lambda: stored(app, "floating")["isAlwaysOnTop"] is False, 30, "the flag cleared in the file")
    item.menu().click("Always on Top")
    wait_until(lambda: is_kept_above(desktop, window.id), 30, "the window kept above again")
    # Still the one window, where it was.
    assert [w.geometry for w in named_windows(desktop, app, title)] == [window.geometry]


def test_a_bookmark_preferring_a_window_opens_in_one_and_the_tray_menu_brings_it_forward(desktop, wrenlight):
    """A bookmark shows in one place at a time: with its window open, the tray menu's entry
    brings that window forward instead of taking the page out of it into the popover."""
    title = "Windowed"
    app = wrenlight(bookmarks=[bookmark("windowed", title, desktop.url("/page.html"), isAddedToMenuBar=True,
                                        prefersDetached=True, isAlwaysOnTop=False)])
    desktop.reset_fixture()
    item = desktop.wait_for_item("wrenlight-windowed")
    item.activate(*app.icon.center)
    window = detached_window(desktop, app, title)
    page = app.page_shown("windows-windowed-page", window.geometry, frame=0)
    assert not is_kept_above(desktop, window.id)

    # Another window covers it: the bookmarks manager.
    app.choose("Bookmarks Manager")
    manager = wait_until(lambda: named_windows(desktop, app, "Bookmarks Manager"), 30, "the bookmarks manager")[0]
    wait_until(lambda: desktop.active_window() == manager.id, 30, "the bookmarks manager in front")

    app.choose(title, title)
    wait_until(lambda: desktop.active_window() == window.id, 30, "the detached window brought forward")
    # No popover: the program's windows are the two it had.
    assert sorted(w.name for w in app.windows()) == ["Bookmarks Manager", title]
    # The page is still in the window, and was not asked for again. Only the heading is
    # compared: the rest of the page may differ by a focus ring.
    area = web_area(window.geometry, frame=0)
    heading = Rect(area.x, area.y, area.width, 75)
    want = page.rgb[:3 * heading.width * heading.height]
    wait_until(lambda: desktop.capture("windows-windowed-again", heading).rgb == want, 30,
               "the page still shown in the window")
    assert len(desktop.requests_for("/page.html")) == 1


def test_a_closed_detached_window_falls_silent_and_comes_back_with_the_page_paused(desktop, wrenlight):
    title = "Media"
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[bookmark("media", title, desktop.url("/media.html"), isAddedToMenuBar=True)])
    elements = [("main", "audio"), ("child", "audio")]
    if desktop.env.get("WL_E2E_MEDIA_VIDEO"):
        elements.append(("main", "video"))
    item = desktop.wait_for_item("wrenlight-media")
    item.menu().click("Detach Window")
    window = detached_window(desktop, app, title)
    for frame, element in elements:
        desktop.wait_for_media(frame, element, "playing", MEDIA_TIMEOUT)
    app.page_shown("windows-media-playing", window.geometry, still=False, timeout=30, frame=0)
    desktop.screenshot("windows-detached-media-playing")
    loads = len(desktop.requests_for("/media.html"))

    closed_at = time.time()
    # The window manager's own shortcut: it asks the window to close, as its close button does.
    desktop.xdotool("windowactivate", "--sync", window.id)
    desktop.key("alt+F4")
    wait_until(lambda: not named_windows(desktop, app, title), 30, "the detached window to close")
    for frame, element in elements:
        desktop.wait_for_media(frame, element, "paused", MEDIA_TIMEOUT, fresh_after=closed_at)
    with open(app.log_file, encoding="utf-8", errors="replace") as f:
        assert any(f"DEBUG: Detached window closed and silenced for {title}" in line for line in f)

    reopened_at = time.time()
    item.menu().click("Detach Window")
    again = detached_window(desktop, app, title)
    assert again.geometry == window.geometry
    # The same page, still paused, not loaded again: it goes on reporting.
    desktop.wait_for_media("main", "audio", "paused", MEDIA_TIMEOUT, fresh_after=reopened_at + 1)
    app.page_shown("windows-media-reopened", again.geometry, frame=0)
    assert len(desktop.requests_for("/media.html")) == loads
    for frame, element in elements:
        assert desktop.media_report(frame)[element] == "paused", (frame, element)


# ---------------------------------------------------------------- other windows left alone

# A window of another program, where the test puts it.
OTHER_PROGRAM = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="Other Program")
window.set_default_size(900, 600)
window.move(20, 60)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def stacking(desktop):
    """The desktop's client windows, bottom to top."""
    out = desktop.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def is_minimised(desktop, wid):
    return "_NET_WM_STATE_HIDDEN" in window_property(desktop, wid, "_NET_WM_STATE")


@pytest.mark.parametrize("command, opens", [("About", "About"), ("Open Browser", None)],
                         ids=["about-window", "popover"])
@pytest.mark.parametrize("others", ["minimised-detached-window", "covered-manager"])
def test_opening_a_window_brings_only_that_one_forward(desktop, wrenlight, others, command, opens):
    """What a command opens comes forward; the program's other windows stay as they are: a
    detached window the user minimised stays minimised, and the bookmarks manager stays under
    the other program's window that covers it."""
    title = "Put Away"
    address = desktop.url("/page.html")
    app = wrenlight(bookmarks=[bookmark("away", title, address, isAddedToMenuBar=True, isAlwaysOnTop=False)],
                    home_page=address)
    other = None
    if others == "minimised-detached-window":
        desktop.wait_for_item("wrenlight-away").menu().click("Detach Window")
        kept = detached_window(desktop, app, title)
        wait_until(lambda: desktop.active_window() == kept.id, 30, "the detached window in front")
        desktop.xdotool("windowminimize", "--sync", kept.id)
        wait_until(lambda: is_minimised(desktop, kept.id), 30, "the detached window minimised")
    else:
        app.choose("Bookmarks Manager")
        kept = wait_until(lambda: named_windows(desktop, app, "Bookmarks Manager"), 30, "the bookmarks manager")[0]
        wait_until(lambda: desktop.active_window() == kept.id, 30, "the bookmarks manager in front")
        other = desktop.spawn([PYTHON, "-c", OTHER_PROGRAM], name="other-program")
        cover = desktop.wait_for_window(pid=other.pid)
        wait_until(lambda: desktop.active_window() == cover.id, 30, "the other program's window in front")
    before = stacking(desktop)

    app.choose(command)
    if opens:
        shown = wait_until(lambda: named_windows(desktop, app, opens), 30, f"the {opens} window")[0]
        wait_until(lambda: desktop.active_window() == shown.id, 30, f"the {opens} window in front")
    else:
        popover = app.popover()
        app.page_shown("windows-activation-popover", popover)
    time.sleep(1)  # room for another window to come up, which it must not
    desktop.screenshot(f"windows-activation-{others}-{command.split()[0].lower()}")
    try:
        if others == "minimised-detached-window":
            assert is_minimised(desktop, kept.id)
            assert not named_windows(desktop, app, title)
        else:
            after = stacking(desktop)
            # The manager is still below the other program's window.
            assert after.index(kept.id) < after.index(cover.id), (before, after)
    finally:
        if other is not None:
            desktop.stop(other)


# ---------------------------------------------------------------- the about window


def test_each_about_command_opens_a_fixed_dialog_and_ok_closes_only_its_own(desktop, wrenlight):
    app = wrenlight(bookmarks=[])
    app.choose("About")
    first = wait_until(lambda: named_windows(desktop, app, "About"), 30, "an about window")[0]
    app.choose("About")
    both = wait_until(lambda: (lambda w: w if len(w) == 2 else None)(named_windows(desktop, app, "About")), 30,
                      "a second about window")
    assert {w.id for w in both} > {first.id}

    for window in both:
        assert (window.geometry.width, window.geometry.height) == (300, 350), window
        # A dialog: no minimising, maximising or resizing offered, its size fixed, above others.
        wait_until(lambda: "_NET_WM_ACTION_CLOSE" in window_property(desktop, window.id, "_NET_WM_ALLOWED_ACTIONS"),
                   30, "the window manager to list the window's actions")
        actions = window_property(desktop, window.id, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
            assert f"_NET_WM_ACTION_{action}" not in actions, actions
        hints = window_property(desktop, window.id, "WM_NORMAL_HINTS")
        assert "minimum size: 300 by 350" in hints and "maximum size: 300 by 350" in hints, hints
        assert is_kept_above(desktop, window.id)

    # Asked to grow, it stays as it is.
    second = next(w for w in both if w.id != first.id)
    desktop.xdotool("windowsize", second.id, 500, 500)
    time.sleep(1)  # room for a resize that must not happen
    assert desktop.window_geometry(second.id) == second.geometry
    desktop.screenshot("windows-about", Rect(second.geometry.x - 10, second.geometry.y - 40,
                                             second.geometry.width + 20, second.geometry.height + 50))

    # The column: the icon, the texts and the two buttons, centred across the window.
    shown = controls(desktop, app, "About")
    texts = [n["text"] or n["name"] for n in shown if n["role"] in ("label", "push button")]
    assert "Wrenlight" in texts and "Visit Website" in texts and "OK" in texts, texts
    icon = next(n for n in shown if n["role"] in ("icon", "image"))
    assert icon["rect"][2:] == [80, 80], icon
    centre = second.geometry.x + second.geometry.width // 2
    for node in shown:
        if node["role"] in ("label", "push button", "icon", "image"):
            x, _, w, _ = node["rect"]
            assert abs(x + w // 2 - centre) <= 1, node

    # And up and down: as much room above the icon as below the "OK" button.
    ok = next(n for n in shown if n["role"] == "push button" and n["name"] == "OK")
    x, y, w, h = ok["rect"]
    above = icon["rect"][1] - second.geometry.y
    below = second.geometry.y + second.geometry.height - (y + h)
    assert abs(above - below) <= 2, (above, below)

    # Both windows open at the same place, the second above the first: its "OK" is the one
    # under the pointer.
    desktop.click(x + w // 2, y + h // 2)
    wait_until(lambda: len(named_windows(desktop, app, "About")) == 1, 30, "one about window to close")
    assert [w.id for w in named_windows(desktop, app, "About")] == [first.id]
