"""The tray's parts of the desktop benchmark (bench/desktop_bench.py):

  tray    exec -> the main item and ten menu-bar bookmarks' items all registered with the
          watcher and drawn by the panel (xfce4-panel), against floor_tray --items 11
          registering eleven items at once; the bookmarks' icons are emoji (nothing to
          download), the floor's items solid pictures; all are drawn once the panel shows
          eleven icons (runs of columns that differ from the empty panel).
          Twice: with Ids the panel has met before (every start after the first; the ratio's
          figure) and with new Ids (a first start, where xfce4-panel needs new items one at a
          time)
  xembed  the menu of the XEmbed icon (trayer, no watcher) with 1,000 and 10,000 pinned
          bookmarks: from the right click to the menu mapped (MapNotify), and from Escape to
          the menu unmapped and the program's main loop answering again (a call to its
          application's actions), which is when the menu has been torn down; each cycle after
          the first, so that a menu torn down only when the next one opens is counted too

Both run the real program (app/wrenlight of the build) with folders of its own.
"""

import os
import statistics
import subprocess
import time
import uuid

import wl_e2e
from gi.repository import Gio, GLib
from watcher_registrations import Registrations

GOAL_ALL_ICONS = 1.3
GOAL_XEMBED_MENU_S = 0.5
# A pinned bookmark costs at most this many times as much among 10,000 as among 1,000.
GOAL_XEMBED_LINEAR = 2.0
XEMBED_SIZES = (1_000, 10_000)
XEMBED_CYCLES = 4
MENU_BAR_BOOKMARKS = 10
ITEMS = MENU_BAR_BOOKMARKS + 1
# The bookmarks' icons, drawn by the program (nothing to download), and the floor's items'
# pictures.
EMOJI = ("🐦", "🌿", "🍎", "🚲", "🎵", "📚", "🌙", "🔥", "🐟", "🎈")
COLOURS = ("e0201c", "1ca830", "2040e0", "e0e020", "20e0e0", "e020e0", "802000", "008040", "400080",
           "808000", "ff8000")
APP_ID = "app.wrenlight.Wrenlight"
APP_PATH = "/app/wrenlight/Wrenlight"
TIMEOUT = 60.0


# ---------------------------------------------------------------- the screen


def icon_count(data, empty, width):
    """The icons in a grab of the panel: runs of columns that differ from the empty panel,
    apart by at least two columns."""
    stride = 4 * width
    columns = set()
    for row in range(len(data) // stride):
        now, before = data[row * stride:(row + 1) * stride], empty[row * stride:(row + 1) * stride]
        if now != before:
            columns.update(x for x in range(width) if now[4 * x:4 * x + 3] != before[4 * x:4 * x + 3])
    runs, last = 0, None
    for x in sorted(columns):
        if last is None or x - last > 2:
            runs += 1
        last = x
    return runs


# ---------------------------------------------------------------- all tray icons


def all_icons_once(bench, h, probe, panel, empty, argv, env, name, timeout=TIMEOUT):
    """Seconds from exec until eleven items are announced by the watcher and eleven icons are
    drawn in the panel; None when that did not happen."""
    desktop = bench.desktop
    watch = Registrations(desktop.bus)
    drawn = {}

    def done(seen):
        if len(seen) < ITEMS:
            return False
        data = probe.grab(panel)
        if icon_count(data, empty, panel.width) >= ITEMS:
            drawn["at"] = time.monotonic()
            return True
        return False

    proc = None
    try:
        start = time.monotonic()
        proc = desktop.spawn(argv, name=name, env=env)
        ok = watch.wait(done, proc, timeout)
    finally:
        watch.close()
    pids = h.tree_pids(proc.pid) if proc.poll() is None else [proc.pid]
    addresses = [address for _, address in watch.seen]
    if watch.seen:
        h.log(f"tray {name}: registered after {h.ms(watch.seen[0][0] - start)} (first) to "
              f"{h.ms(watch.seen[-1][0] - start)} (last); drawn after {h.ms(drawn['at'] - start) if ok else '-'}")
    if not ok:
        bench.note(f"tray {name}: not all drawn in {timeout:g} s; {len(addresses)} registered, "
                   f"{icon_count(probe.grab(panel), empty, panel.width)} icons drawn")
    if argv[0] == bench.wrenlight:
        bench.quit_wrenlight(proc, pids)
    else:
        bench.stop_floor(proc, pids)
    wl_e2e.wait_until(lambda: not set(addresses) & set(desktop.registered_items()), TIMEOUT,
                      "the items to leave the watcher")
    return drawn["at"] - start if ok else None


def part_tray(bench, h):
    """`h`: desktop_bench's helpers (ScreenProbe, tree_pids, bookmark_record, program_env, log, ms, E2E)."""
    desktop = bench.desktop
    probe = h.ScreenProbe(desktop)
    try:
        panel = desktop.panel_rect()
        empty = probe.stable_image(panel)

        def wrenlight_run(fresh):
            tag = uuid.uuid4().hex[:8] if fresh else "met"
            marks = [h.bookmark_record(100 + n, f"Menu-bar Page {n}", desktop.url(f"/page.html?bar={n}"),
                                       isAddedToMenuBar=True, customEmoji=emoji)
                     for n, emoji in enumerate(EMOJI)]
            for mark in marks:
                mark["id"] = f"bench-icons-{tag}-{mark['id']}"
            return [bench.wrenlight], h.program_env(bench.scratch("tray"), marks)

        def floor_run(fresh):
            floor_id = f"floor-icons-{uuid.uuid4().hex[:8]}" if fresh else "floor-icons-met"
            argv = [bench.floor("floor_tray"), "--id", floor_id, "--items", str(ITEMS)]
            for c in COLOURS[:ITEMS]:
                argv += ["--colour", c]
            return argv, h.program_env(bench.scratch("tray-floor"))

        runs = {"wrenlight": wrenlight_run, "floor_tray": floor_run}
        times = {(name, fresh): [] for name in runs for fresh in (False, True)}
        # One unmeasured round first, which also makes the panel meet the Ids used again.
        for round_ in range(bench.args.repeat + 1):
            for fresh in (False, True):
                for name, make in runs.items():
                    argv, env = make(fresh)
                    # xfce4-panel loses some of the floor's new items for good: 15 s tells.
                    took = all_icons_once(bench, h, probe, panel, empty, argv, env, f"bench-tray-{name}",
                                          15.0 if fresh and name == "floor_tray" else TIMEOUT)
                    if round_ > 0:
                        times[(name, fresh)].append(took)
            h.log(f"tray round {round_}/{bench.args.repeat}: " + ", ".join(
                f"{n}{' new' if f else ''} {h.ms(t[-1]) if t else '-'}" for (n, f), t in times.items()))
    finally:
        probe.close()

    def median(key):
        values = times[key]
        return statistics.median(values) if values and all(v is not None for v in values) else None

    bench.figures["tray"] = {f"{name}{'_new' if fresh else ''}": {"all_s": median((name, fresh)),
                                                                  "runs": times[(name, fresh)]}
                             for name, fresh in times}
    for (name, fresh), values in times.items():
        bench.note(f"tray {name}, {'new' if fresh else 'met'} Ids: all drawn after " +
                   ", ".join(h.ms(v) for v in values))


# ---------------------------------------------------------------- the XEmbed menu


def pinned_records(h, count):
    return [h.bookmark_record(n, f"Pinned bookmark {n}", f"https://example.com/pages/{n}") for n in range(count)]


def main_loop_answers(bus):
    """Waits for the program's main loop: its application answers a call from there."""
    bus.call_sync(APP_ID, APP_PATH, "org.gtk.Actions", "List", None, GLib.VariantType("(as)"),
                  Gio.DBusCallFlags.NO_AUTO_START, int(TIMEOUT * 1000), None)


def next_map(events, X, deadline, kind):
    """The window of the next MapNotify (or UnmapNotify) under the root window."""
    while time.monotonic() < deadline:
        while events.pending_events():
            event = events.next_event()
            if event.type == kind:
                return event.window
        time.sleep(0.002)
    raise RuntimeError("no window was mapped" if kind == X.MapNotify else "the menu was not closed")


def xembed_menu_once(bench, h, desktop, probe, count):
    """The show and close times of XEMBED_CYCLES cycles of the XEmbed icon's menu."""
    X = probe.X
    env = h.program_env(bench.scratch(f"xembed-{count}"), pinned_records(h, count))
    tray = desktop.panel_rect()
    empty = probe.stable_image(tray)
    proc = desktop.spawn([bench.wrenlight], name=f"bench-xembed-{count}", env=env)
    cycles = []
    try:
        def icon_shown():
            if proc.poll() is not None:
                raise RuntimeError(f"wrenlight exited with {proc.returncode}")
            return probe.grab(desktop.panel_rect()) != empty

        wl_e2e.wait_until(icon_shown, TIMEOUT, "the XEmbed icon")
        main_loop_answers(desktop.bus)
        root = probe.events.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        probe.events.sync()
        for _ in range(XEMBED_CYCLES):
            icon = desktop.panel_rect()
            time.sleep(0.3)
            while probe.events.pending_events():
                probe.events.next_event()
            start = time.monotonic()
            desktop.click(icon.x + icon.width // 2, icon.y + icon.height // 2, button=3)
            menu = next_map(probe.events, X, start + TIMEOUT, X.MapNotify)
            shown = time.monotonic()
            desktop.key("Escape")
            closing = time.monotonic()
            while True:
                if next_map(probe.events, X, closing + TIMEOUT, X.UnmapNotify) == menu:
                    break
            main_loop_answers(desktop.bus)
            closed = time.monotonic()
            cycles.append({"show_s": shown - start, "close_s": closed - closing})
    finally:
        desktop.stop(proc)
    return cycles


def part_xembed(bench, h):
    env_file = subprocess.run([os.path.join(h.E2E, "desktop.sh"), "up", "--xembed", "--no-fixture"],
                              check=True, stdout=subprocess.PIPE, text=True, timeout=180).stdout.strip().splitlines()[-1]
    desktop = wl_e2e.Desktop.from_env_file(env_file)
    probe = h.ScreenProbe(desktop)
    figures = {}
    try:
        for count in XEMBED_SIZES:
            runs = []
            for _ in range(bench.args.xembed_repeat):
                cycles = xembed_menu_once(bench, h, desktop, probe, count)
                # The first cycle has no menu before it to tear down.
                runs.append(statistics.median(c["show_s"] + c["close_s"] for c in cycles[1:]))
                bench.note(f"xembed {count:,} pinned: show / close " +
                           ", ".join(f"{h.ms(c['show_s'])} / {h.ms(c['close_s'])}" for c in cycles))
            figures[count] = {"show_close_s": statistics.median(runs), "runs": runs}
    finally:
        probe.close()
        desktop.close()
        subprocess.run([os.path.join(h.E2E, "desktop.sh"), "down", env_file], check=False, timeout=60)
    bench.figures["xembed"] = figures


# ---------------------------------------------------------------- the report


def rows(figures, row, ms, fmt_ratio, ratio):
    """The tray's rows of the table, through the table's own row(figure, mine, floor, ratio,
    goal, met)."""
    if "tray" in figures:
        t = figures["tray"]
        wl, fl = t["wrenlight"]["all_s"], t["floor_tray"]["all_s"]
        r = ratio(wl, fl)
        row(f"all tray icons: exec → main + {MENU_BAR_BOOKMARKS} bookmarks' items drawn (Ids met before)", ms(wl),
            f"{ms(fl)} (floor_tray --items 11)", fmt_ratio(r), f"≤ {GOAL_ALL_ICONS}×",
            None if r is None else r <= GOAL_ALL_ICONS)
        wl, fl = t["wrenlight_new"]["all_s"], t["floor_tray_new"]["all_s"]
        row("  new Ids (a first start; xfce4-panel takes new items one at a time)", ms(wl), ms(fl),
            fmt_ratio(ratio(wl, fl)), "", None)
    if "xembed" in figures:
        x = figures["xembed"]
        big, small = max(x), min(x)
        for count in sorted(x):
            s = x[count]["show_close_s"]
            row(f"XEmbed menu, {count:,} pinned: show + close (menu torn down)", ms(s), "", "",
                f"≤ {GOAL_XEMBED_MENU_S:g} s" if count == big else "",
                s <= GOAL_XEMBED_MENU_S if count == big else None)
        per = ratio(x[big]["show_close_s"] / big, x[small]["show_close_s"] / small)
        row(f"  per pinned bookmark, {big:,} against {small:,}", "", "", fmt_ratio(per),
            f"≤ {GOAL_XEMBED_LINEAR:g}× (linear)", None if per is None else per <= GOAL_XEMBED_LINEAR)
