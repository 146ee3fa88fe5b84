"""The "manager" part of bench/desktop_bench.py: opening the bookmarks manager.

From the tray menu's "clicked" for "Bookmarks Manager" (over dbusmenu, as the panel sends it)
until its rows are drawn: the screen's pixels over the lower half of the table equal to those
of the settled window (read with XGetImage as fast as the X server answers), in a program just
started with 10,000 and with 100,000 bookmarks. Each opening is the first of its program (the
window is made then, and kept for the life of the process), so every trial starts the program
afresh; one unmeasured opening at each size first finds the settled picture and puts the files
into the page cache. Nothing is pinned or in the menu bar: the tray menu and the bookmarks' own
tray items are measured by their own parts.
"""

import statistics
import time

import wl_e2e
from bench_web import wait_for_picture
from wl_e2e import wait_until

TITLE = "Bookmarks Manager"
COUNTS = (10_000, 100_000)
GOAL_OPEN_MS = 100.0
# 100,000 bookmarks may take this many times as long as 10,000: linear, with some room.
GOAL_GROWTH = 12.0
TIMEOUT = 60.0


def records(count, bookmark_record):
    words = ("News", "Weather", "Mail", "Calendar", "Docs", "Recipes", "Music", "Maps", "Notes", "Forum")
    return [bookmark_record(n, f"{words[n % len(words)]} {words[(n // 10) % len(words)]} {n}",
                            f"https://site{n % 97}.example.org/{words[n % 7].lower()}/page-{n}?ref=tray",
                            isPinned=False)
            for n in range(count)]


def quiet(pid, seconds=1.0, timeout=TIMEOUT):
    """Waits until the process has used no CPU time for `seconds` (its start's work is done)."""

    def ticks():
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])

    deadline = time.monotonic() + timeout
    last = ticks()
    while time.monotonic() < deadline:
        time.sleep(seconds)
        now = ticks()
        if now == last:
            return
        last = now


def rows_area(window):
    """The lower half of the window's table: rows only, away from the search field's caret."""
    return wl_e2e.Rect(window.x + 24, window.y + window.height // 2, window.width - 48, window.height // 2 - 24)


def open_once(bench, probe, runner, count, bookmarks, reference=None):
    """Starts the program with `bookmarks` and opens the manager. Without `reference`: returns
    the window's rows area and its settled pixels; with one (that pair): the seconds until the
    rows showed it, or None."""
    desktop = bench.desktop
    env = runner.program_env(bench.scratch(f"manager-{count}"), bookmarks)
    proc = desktop.spawn([bench.wrenlight], name=f"bench-manager-{count}", env=env)
    pids = [proc.pid]
    try:
        menu = desktop.wait_for_item(runner.MAIN_ITEM_ID, timeout=TIMEOUT).menu()
        entry = menu.root().find(TITLE).id
        pids = runner.tree_pids(proc.pid)
        quiet(proc.pid)
        panel = desktop.panel_rect()
        # The pointer rests on the panel, away from the rows and their tool tips.
        desktop.move_pointer(panel.x + panel.width - 60, panel.y + panel.height // 2)
        if reference is None:
            menu.event(entry, "clicked")
            window = wait_until(lambda: [w for w in desktop.find_windows(pid=proc.pid) if w.name == TITLE],
                                TIMEOUT, "the bookmarks manager")[0]
            rect = rows_area(desktop.window_geometry(window.id))
            return rect, probe.stable_image(rect)
        rect, pixels = reference
        return wait_for_picture(probe, rect, pixels, lambda: menu.event(entry, "clicked"),
                                timeout=TIMEOUT)["painted_s"]
    finally:
        bench.quit_wrenlight(proc, pids)


def part(bench, probe, runner, repeat):
    """Fills bench.figures["manager"]. `bench` is desktop_bench.py's Bench, `runner` that
    script's module (its bookmark records, program folders, process trees)."""
    figures = {}
    for count in COUNTS:
        bookmarks = records(count, runner.bookmark_record)
        reference = open_once(bench, probe, runner, count, bookmarks)
        times = []
        for trial in range(repeat):
            seconds = open_once(bench, probe, runner, count, bookmarks, reference)
            times.append(seconds)
            bench.note(f"manager, {count:,} bookmarks: trial {trial + 1}, rows drawn after "
                       f"{'-' if seconds is None else f'{1000 * seconds:.0f} ms'}")
        drawn = [t for t in times if t is not None]
        figures[str(count)] = {"median_s": statistics.median(drawn) if len(drawn) == len(times) else None,
                               "runs": times}
    bench.figures["manager"] = figures


def table_rows(figures, repeat):
    """The rows of desktop_bench.py's table: (figure, wrenlight, floor, ratio, goal, met)."""
    m = figures.get("manager")
    if not m:
        return []
    small, large = m[str(COUNTS[0])]["median_s"], m[str(COUNTS[1])]["median_s"]
    small_ms = None if small is None else 1000 * small
    growth = None if small is None or large is None or small == 0 else large / small
    return [
        (f"bookmarks manager open, {COUNTS[0]:,}: menu \"clicked\" → rows drawn (median of {repeat})",
         "-" if small_ms is None else f"{small_ms:.0f} ms", "", "", f"≤ {GOAL_OPEN_MS:g} ms",
         None if small_ms is None else small_ms <= GOAL_OPEN_MS),
        (f"  {COUNTS[1]:,} / {COUNTS[0]:,}: {'-' if large is None else f'{1000 * large:.0f} ms'}",
         "" if growth is None else f"{growth:.2f}×", "", "", f"≤ {GOAL_GROWTH:g}×",
         None if growth is None else growth <= GOAL_GROWTH),
    ]
