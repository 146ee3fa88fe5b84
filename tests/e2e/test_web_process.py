"""A page that hangs, in the real program: its web process is left alone while the user sees
it, ended once its view has been hidden for the grace period, and the view comes back when it
is opened again, while the other views and the tray go on as before. And a page that outgrows
its memory limit, in the backend's web view (tests/e2e/programs/web_demo, which can be given a
small limit): the engine ends it, and the view says why in its place.

The web processes are found the way a user's task manager finds them: WebKitWebProcess
processes below the program in /proc (each inside its sandbox's bubblewrap processes), with
the processor time the kernel counts for them.
"""

import os
import re
import time

import pytest

from wl_e2e import SOURCE_ROOT, DriverProcess, wait_until

# `wrenlight` is the fixture that starts the program with folders of its own and quits it after.
from test_wrenlight import WRENLIGHT, bookmark, toolbar_places, web_area, wrenlight  # noqa: F401

if not os.access(WRENLIGHT, os.X_OK) and not os.environ.get("WL_E2E_BUILD_DIR"):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

WEB_DEMO = os.path.join(os.environ.get("WL_E2E_BUILD_DIR") or os.path.join(SOURCE_ROOT, "build"),
                        "tests", "e2e", "programs", "web_demo")

# How long a hidden page may stay silent before the program ends its process.
GRACE_PERIOD = 10
# A process using more than this share of a core is busy; the spinning page takes all of one.
BUSY = 0.5
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
AWAY = (300, 600)  # on the empty desktop, away from the popover and the panel


def _stat(pid):
    """(name, parent, state, processor seconds) of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return name, int(fields[1]), fields[0], (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def web_processes(root):
    """The web processes below process `root` (the network process is not one of them)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit() and (stat := _stat(int(entry))):
            children.setdefault(stat[1], []).append((int(entry), stat))
    found, todo = set(), [root]
    while todo:
        for pid, (name, _, state, _) in children.get(todo.pop(), []):
            todo.append(pid)
            # The kernel's name is cut to 15 characters; an ended one may linger as a zombie.
            if name.startswith("WebKitWebProces") and state not in ("Z", "X"):
                found.add(pid)
    return found


def alive(pid):
    stat = _stat(pid)
    return stat is not None and stat[2] not in ("Z", "X")


def core_share(pid, seconds=2.0):
    """The share of one core the process used over the next `seconds`."""
    before = _stat(pid)
    time.sleep(seconds)
    after = _stat(pid)
    if before is None or after is None:
        return 0.0
    return (after[3] - before[3]) / seconds


def stays(predicate, seconds, what):
    """Checks that `predicate` holds the whole time, polling."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        assert predicate(), what
        time.sleep(0.5)


def new_web_process(app, known):
    """The one web process of the program that is not among `known`, once there is one."""
    def one():
        fresh = web_processes(app.proc.pid) - known
        return next(iter(fresh)) if len(fresh) == 1 else None

    return wait_until(one, 20, "a web process of the view")


def other_site(url):
    """The same page under the name localhost: another site than 127.0.0.1 to the engine."""
    return url.replace("//127.0.0.1:", "//localhost:", 1)


def close_popover(app):
    app.desktop.click(*AWAY)
    app.wait_closed()


def test_spinning_page_is_left_to_the_user_while_shown_and_ended_once_hidden(desktop, wrenlight):
    desktop.reset_fixture()
    # Two sites: pages of one site would share a web process, and a hung one would take the
    # other with it.
    app = wrenlight(bookmarks=[bookmark("plain", "Plain", other_site(desktop.url("/page.html"))),
                               bookmark("spin", "Spin", desktop.url("/spin.html"))])

    # Another view with a page of its own, left open in the background.
    app.choose("Plain", "Plain")
    app.page_shown("webproc-plain", app.popover())
    plain = web_processes(app.proc.pid)
    assert len(plain) == 1, plain
    close_popover(app)
    plain_loads = len(desktop.requests_for("/page.html"))

    opened = time.time()
    app.choose("Spin", "Spin")
    popover = app.popover()
    desktop.wait_for_media("spin", "state", "loaded", timeout=30, fresh_after=opened)
    app.page_shown("webproc-spin", popover)
    spinning = new_web_process(app, plain)

    pressed = time.time()
    desktop.click(*web_area(popover).center)
    desktop.wait_for_media("spin", "state", "spinning", timeout=20, fresh_after=pressed)
    wait_until(lambda: core_share(spinning) > BUSY, 20, "the spinning page to hold a core")
    # Every page has a process of its own: the other one is not held up.
    assert all(core_share(pid) < BUSY for pid in plain)
    assert app.menu().root().children, "the tray menu does not answer"

    # While the user looks at it, the page is theirs: nothing ends it, however long it spins.
    stays(lambda: alive(spinning), GRACE_PERIOD + 10, "the page's process was ended while shown")
    desktop.screenshot("webproc-spinning-shown")

    hidden_at = time.monotonic()
    close_popover(app)
    wait_until(lambda: not alive(spinning), GRACE_PERIOD + 30, "the hidden page's process to be ended")
    waited = time.monotonic() - hidden_at
    assert waited >= GRACE_PERIOD, f"ended {waited:.1f} s after the view was hidden"

    # The program, its tray menu and the other page's process go on.
    assert app.proc.poll() is None
    assert [n.text for n in app.menu().root().children if not n.is_separator][0] == "Open Browser"
    assert all(alive(pid) for pid in plain), plain

    # Opened again, the view loads its page anew, in a process that is not busy.
    loads = len(desktop.requests_for("/spin.html"))
    reopened = time.time()
    app.choose("Spin", "Spin")
    popover = app.popover()
    desktop.wait_for_media("spin", "state", "loaded", timeout=30, fresh_after=reopened)
    app.page_shown("webproc-spin-reloaded", popover)
    desktop.screenshot("webproc-spin-reloaded")
    assert len(desktop.requests_for("/spin.html")) == loads + 1
    reloaded = new_web_process(app, plain)
    assert reloaded != spinning
    assert core_share(reloaded) < BUSY

    # The other view kept its page and its process: it is shown without being loaded again.
    close_popover(app)
    app.choose("Plain", "Plain")
    app.page_shown("webproc-plain-again", app.popover())
    assert web_processes(app.proc.pid) >= plain
    assert len(desktop.requests_for("/page.html")) == plain_loads


def test_pages_of_one_site_share_a_web_process_and_other_sites_have_their_own(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("one", "One", desktop.url("/page.html?one")),
                               bookmark("two", "Two", desktop.url("/second.html?two")),
                               bookmark("elsewhere", "Elsewhere", other_site(desktop.url("/page.html?else")))])
    processes = []
    for title in ("One", "Two", "Elsewhere"):
        known = set().union(*processes) if processes else set()
        app.choose(title, title)
        app.page_shown(f"webproc-site-{title.lower()}", app.popover())
        # Each view, once shown, is in the tree; the second of a site brings no process of its own.
        processes.append(wait_until(lambda: web_processes(app.proc.pid) if len(web_processes(app.proc.pid)) >= (
            1 if title != "Elsewhere" else 2) else None, 30, f"the web processes with {title}"))
        close_popover(app)
    assert processes[0] == processes[1], processes
    assert len(processes[2]) == 2 and processes[2] > processes[1], processes
    # Both pages of the first site are kept, shown again without a load of their own.
    loads = len(desktop.requests_for("/page.html"))
    app.choose("One", "One")
    app.page_shown("webproc-site-one-again", app.popover())
    assert len(desktop.requests_for("/page.html")) == loads
    assert web_processes(app.proc.pid) == processes[2]


def test_page_that_hangs_again_after_its_reload_waits_for_the_user(desktop, wrenlight):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[bookmark("spin", "Spin", desktop.url("/spin.html?start=load"))])

    def open_and_hide(round_):
        """Opens the page, which spins once loaded; hides it and waits for its ending."""
        opened = time.time()
        app.choose("Spin", "Spin")
        app.popover()
        desktop.wait_for_media("spin", "state", "spinning", timeout=30, fresh_after=opened)
        process = new_web_process(app, set())
        wait_until(lambda: core_share(process) > BUSY, 20, f"the page to spin ({round_})")
        close_popover(app)
        wait_until(lambda: not alive(process), GRACE_PERIOD + 30, f"the page's process to end ({round_})")

    open_and_hide("first opening")
    # The first ending is repaired by loading the page again, which hangs again.
    open_and_hide("after the reload")
    loads = len(desktop.requests_for("/spin.html"))

    # The second time the view does not load the page by itself: it says why it is gone.
    app.choose("Spin", "Spin")
    popover = app.popover()
    app.page_shown("webproc-stopped-page", popover)
    desktop.screenshot("webproc-stopped-page")
    message = new_web_process(app, set())
    assert core_share(message) < BUSY
    stays(lambda: len(desktop.requests_for("/spin.html")) == loads, 3, "the page was loaded again")

    # The user's reload brings the page itself back, which is theirs to watch spin.
    reloaded = time.time()
    desktop.click(*toolbar_places(desktop, popover)["reload"])
    desktop.wait_for_media("spin", "state", "spinning", timeout=30, fresh_after=reloaded)
    assert len(desktop.requests_for("/spin.html")) == loads + 1


def test_page_that_outgrows_its_memory_limit_is_ended_and_the_view_says_why(desktop, tmp_path):
    if not os.access(WEB_DEMO, os.X_OK):
        pytest.skip(f"{WEB_DEMO} is not built")
    desktop.reset_fixture()
    folders = {key: str(tmp_path / name) for key, name in (
        ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"))}
    # A limit far below what the page takes, which stops growing at a size a test machine has.
    address = desktop.url("/hog.html?step=16&every=200&max=640")
    demo = DriverProcess(desktop, [WEB_DEMO, address, "", "200"], "web_demo",
                         env=desktop.child_env(folders), ready_timeout=30, transcript=True)
    try:
        finished = rf"FINISHED {re.escape(address)}"
        demo.wait_line(finished, 45)
        (hog,) = wait_until(lambda: web_processes(demo.proc.pid), 20, "the page's web process")
        wait_until(lambda: (r := desktop.media_report("hog")) and int(r["megabytes"]) >= 256, 30,
                   "the page to outgrow the limit")
        # The engine measures every 30 s; the page's process is ended at its next measurement.
        wait_until(lambda: not alive(hog), 75, "the engine to end the page's process")

        # The view is shown, so the stopped page takes the page's place at once, at its
        # address, and the page is not loaded again by itself.
        wait_until(lambda: len(demo.lines_matching(finished)) == 2, 20, "the stopped page")
        desktop.screenshot("webproc-memory-stopped")
        stopped = wait_until(lambda: web_processes(demo.proc.pid), 20, "the stopped page's process")
        assert hog not in stopped
        assert len(desktop.requests_for("/hog.html")) == 1
        assert demo.send("print-url")[0].startswith(f"STATE url={address} ")
    finally:
        assert demo.stop() == 0, f"web_demo failed; see {demo.log_path}"
