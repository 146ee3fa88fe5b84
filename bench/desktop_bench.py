#!/usr/bin/python3
"""Wrenlight and the least programs that do the same, measured side by side on one desktop.

Runs on the end-to-end test desktop (tests/e2e/desktop.sh: Xvfb, a session bus of its own,
xfwm4, xfce4-panel as tray host and watcher, the fixture server for pages) and measures the
real program (a release build, with folders of its own under $TMPDIR and a bookmarks file
written for each part) against the floors in bench/floors/, built by the same build:

  start     exec -> the main tray item announced by the watcher (StatusNotifierItemRegistered),
            median of --repeat, for wrenlight, floor_tray (a bare GTK 3 program with one
            StatusNotifierItem) and floor_tray_webkit_linked (the same, WebKitGTK's libraries
            loaded but unused); and for wrenlight with two menu-bar bookmarks, until their
            items are announced too
  idle      PSS of the process tree (the program and every descendant: WebKit's network and
            web processes, bwrap, xdg-dbus-proxy; /proc/PID/smaps_rollup) --idle-after seconds
            after exec with nothing opened, and the wake-ups over --wake-seconds after that
            (voluntary + involuntary context switches of every thread of the tree,
            /proc/PID/task/TID/status), against floor_tray
  pages     PSS of the tree with 1 and 5 kept views, against floor_webkit (one window, one
            persistent web context, sandbox on, one WebKitWebView per page in a GtkStack);
            Wrenlight opens pinned bookmarks one after another through its tray menu
            (dbusmenu "clicked") and keeps them; each figure is taken with the newest page
            shown, once the tree's own memory (anon+shmem PSS) has settled
  site      three views, two of one site (127.0.0.1, two paths) and one of another
            (localhost): the web processes, and what the second view of the same site costs
            against what the floor's second view costs
  popover   from the dbusmenu "clicked" for a kept bookmark to its popover mapped (MapNotify)
            and its page painted (the screen's pixels in the page's area equal to those of the
            settled page; the screen is read with XGetImage as fast as it goes), against a
            bare GTK window of the same size, kind and place mapped by floor_tray --window on
            its own menu's "clicked"
  manager   bench/bench_manager.py: the tray menu's "clicked" for "Bookmarks Manager" -> its rows
            drawn, with 10,000 and 100,000 bookmarks, median of --repeat fresh starts each
  soak      bench/soak_popover.py: --soak-cycles popover open/close cycles on one kept page
            and what they add to the program's RSS
  tray      bench/bench_tray.py: exec -> the main item and ten menu-bar bookmarks' items all
            drawn by the panel, against floor_tray --items 11
  xembed    bench/bench_tray.py: the XEmbed icon's menu with 1,000 and 10,000 pinned
            bookmarks, shown and closed (on a second desktop with trayer)
  first_page, quiet
            the first page after start and hidden pages' CPU time (bench/bench_web.py)

Every figure is printed in one table, "figure | wrenlight | floor | ratio | goal | met?",
with the details (each process, each thread that woke) below it.

    bench/desktop_bench.py [--quick] [--build-dir DIR] [--env-file FILE] [--only PARTS]
                           [--repeat N] [--idle-after S] [--wake-seconds S] [--trials N]
                           [--soak-cycles N | --no-soak] [--xembed-repeat N] [--json FILE]

This is a measurement, not a test: it exits 0 whatever the figures are, and non-zero only
when a program cannot be driven.
"""

import argparse
import json
import os
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(HERE)
E2E = os.path.join(SOURCE_ROOT, "tests", "e2e")
# The helpers are imported from the source tree, which stays free of bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, E2E)
sys.path.insert(0, HERE)
import bench_manager  # noqa: E402
import bench_web  # noqa: E402
import desktop as e2e_desktop  # noqa: E402
import bench_tray  # noqa: E402
import soak_popover  # noqa: E402
import wl_e2e  # noqa: E402
from watcher_registrations import Registrations  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402
from wl_e2e import wait_until  # noqa: E402

PARTS = ("start", "idle", "pages", "site", "popover", "manager", "soak", "tray", "xembed") + bench_web.PARTS
# Not run unless asked for (--only settings): floor_webkit with one of Wrenlight's web engine
# choices at a time, to find which of them costs memory in the web processes.
EXTRA_PARTS = ("settings",)
# Wrenlight's choices, as floor_webkit options: its memory pressure settings on a machine with
# 12 GiB or more, its media script in an isolated world, a WebKitSettings of its own per view,
# its cookie storage, its question to hidden pages; and the engine's other switches that weigh
# on memory.
FLOOR_VARIANTS = (
    ("the bare floor", []),
    ("Wrenlight's memory pressure settings", ["--memory-limit", "3072", "--kill-fraction", "1", "--memory-poll", "10"]),
    ("a user script in an isolated world", ["--user-script"]),
    ("WebKitSettings of its own per view", ["--own-settings"]),
    ("cookies in SQLite, no third party", ["--cookies"]),
    ("hidden views asked every 10 s whether they respond", ["--probe-hidden", "10"]),
    ("all four of Wrenlight's choices", ["--memory-limit", "3072", "--kill-fraction", "1", "--memory-poll", "10",
                                         "--user-script", "--own-settings", "--cookies"]),
    ("cache model: document viewer", ["--cache-model", "viewer"]),
    ("hardware acceleration: never", ["--acceleration", "never"]),
    ("hardware acceleration: always", ["--acceleration", "always"]),
    ("developer extras on", ["--developer-extras"]),
)
MAIN_ITEM_ID = "wrenlight"
# The goals the figures are held against.
GOAL_START = 1.3
GOAL_IDLE = 5.0
GOAL_PAGES = 1.05
GOAL_POPOVER_MS = 16.0
GOAL_SAME_SITE = 0.5
GOAL_SOAK_MB = 5.0
GOAL_SOAK_CYCLES = 1000
# The pages of the "pages" part: one site each (GLib resolves every *.localhost name to the
# loopback address, and each such name is a site of its own).
PAGE_HOSTS = ("site1.localhost", "site2.localhost", "site3.localhost", "site4.localhost",
              "site5.localhost")
# Generous waits: other desktops may be busy on the same machine.
TIMEOUT = 30.0


def log(message):
    print(f"desktop-bench: {message}", file=sys.stderr, flush=True)


# ---------------------------------------------------------------- process trees


def tree_pids(pid):
    return [pid, *soak_popover.descendants(pid, soak_popover.process_table())]


def kind_of(name):
    # The kernel cuts command names to 15 characters.
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    return name


# The soak's reading: "own" is what a process made itself, "file" its share of mapped files.
memory_kb = soak_popover.memory_kb


KEYS = ("pss", "own", "file", "rss")


class TreeMemory:
    """The memory of a process and all its descendants at one moment."""

    def __init__(self, pid):
        table = soak_popover.process_table()
        self.processes = []
        for member in [pid, *soak_popover.descendants(pid, table)]:
            values = memory_kb(member)
            if values is None or member not in table:
                continue
            kind = "program" if member == pid else kind_of(table[member][1])
            self.processes.append({"pid": member, "kind": kind, **values})

    def total(self, key="pss", kind=None):
        return sum(p[key] for p in self.processes if kind is None or p["kind"] == kind)

    def count(self, kind):
        return sum(1 for p in self.processes if p["kind"] == kind)

    def by_kind(self):
        kinds = {}
        for p in self.processes:
            k = kinds.setdefault(p["kind"], {"count": 0, **{key: 0 for key in KEYS}})
            k["count"] += 1
            for key in KEYS:
                k[key] += p[key]
        return kinds

    def summary(self):
        def own(kind, v):
            # Each web process apart: which of them (the page shown or a hidden one) holds what.
            each = [p["own"] for p in self.processes if p["kind"] == kind] if kind == "web" and v["count"] > 1 else []
            return mb(v["own"], unit=False) + (" = " + " + ".join(mb(o, unit=False) for o in each) if each else "")

        parts = ", ".join(f"{k}{' ×' + str(v['count']) if v['count'] > 1 else ''} {mb(v['pss'])} ({own(k, v)} own)"
                          for k, v in sorted(self.by_kind().items(), key=lambda kv: -kv[1]["pss"]))
        return (f"{mb(self.total())} PSS, of it {mb(self.total('own'))} anon+shmem and "
                f"{mb(self.total('file'))} files; {parts}")

    def figures(self):
        return {**{f"{key}_kb": self.total(key) for key in KEYS}, "web_processes": self.count("web"),
                "by_kind": self.by_kind()}


def thread_switches(pid):
    """{tid: (process kind, thread name, voluntary + involuntary switches)} of the tree."""
    table = soak_popover.process_table()
    found = {}
    for member in [pid, *soak_popover.descendants(pid, table)]:
        if member not in table:
            continue
        kind = "program" if member == pid else kind_of(table[member][1])
        try:
            tids = os.listdir(f"/proc/{member}/task")
        except OSError:
            continue
        for tid in tids:
            status = soak_popover.read_text(f"/proc/{member}/task/{tid}/status")
            comm = (soak_popover.read_text(f"/proc/{member}/task/{tid}/comm") or "?").strip()
            if not status:
                continue
            switches = 0
            for line in status.splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split(":")[1])
            found[int(tid)] = (kind, comm, switches)
    return found


def wakeups(pid, seconds):
    """The context switches of every thread of the tree over `seconds`, with the threads that
    woke. A thread that ends meanwhile takes its count with it; those are counted apart."""
    before = thread_switches(pid)
    time.sleep(seconds)
    after = thread_switches(pid)
    total, busy = 0, []
    for tid, (kind, comm, switches) in after.items():
        woke = switches - before[tid][2] if tid in before else switches
        total += woke
        if woke:
            busy.append((woke, kind, comm, tid))
    busy.sort(reverse=True)
    gone = sum(1 for tid in before if tid not in after)
    return {"seconds": seconds, "total": total, "threads": len(after), "threads_gone": gone,
            "new_threads": sum(1 for tid in after if tid not in before),
            "busiest": [{"switches": w, "process": k, "thread": c, "tid": t} for w, k, c, t in busy[:12]]}


def settle(pid, minimum, timeout=TIMEOUT):
    """The tree's memory once it has stopped moving: at least `minimum` seconds, then a reading
    a second until three in a row are within 1 % (at least 0.5 MB) of each other. What is
    watched is the processes' own memory (anon+shmem): their share of the libraries moves with
    whatever else runs on the machine and need never settle."""
    time.sleep(minimum)
    readings = [TreeMemory(pid)]
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(1.0)
        readings.append(TreeMemory(pid))
        last = [r.total("own") for r in readings[-3:]]
        if len(last) == 3 and max(last) - min(last) <= max(512, 0.01 * max(last)):
            return readings[-1], True
    return readings[-1], False


def wait_tree_gone(pids, timeout=TIMEOUT):
    wait_until(lambda: not any(e2e_desktop.pid_alive(p) for p in pids), timeout, "the process tree to end")


# ---------------------------------------------------------------- the tray


def item_id(bus, address):
    try:
        return wl_e2e.SniItem(bus, address).id
    except GLib.Error:
        return None


def bookmark_record(n, title, url, **fields):
    record = {"id": f"bench-{n}", "title": title, "url": url, "isPinned": True, "isAddedToMenuBar": False,
              "createdAt": 788918400.0 + n, "shouldReloadOnOpen": False, "isAlwaysOnTop": True,
              "prefersDetached": False, "openInSystemBrowser": False}
    record.update(fields)
    return record


def program_env(folder, bookmarks=None):
    """XDG folders of its own under `folder`, with a bookmarks file when given."""
    env = {"XDG_DATA_HOME": os.path.join(folder, "data"), "XDG_CONFIG_HOME": os.path.join(folder, "config"),
           "XDG_CACHE_HOME": os.path.join(folder, "cache")}
    for path in env.values():
        os.makedirs(path, exist_ok=True)
    if bookmarks is not None:
        os.makedirs(os.path.join(env["XDG_DATA_HOME"], "Wrenlight"), exist_ok=True)
        with open(os.path.join(env["XDG_DATA_HOME"], "Wrenlight", "bookmarks.json"), "w", encoding="utf-8") as f:
            json.dump({"bookmarks": bookmarks}, f)
    return env


class Bench:
    def __init__(self, desktop, args):
        self.desktop = desktop
        self.args = args
        self.build = args.build_dir
        self.wrenlight = os.path.join(self.build, "app", "wrenlight")
        self.floors = os.path.join(self.build, "bench", "floors")
        self.figures = {}
        self.details = []
        self.folder = tempfile.mkdtemp(prefix="wl-desktop-bench-")

    def floor(self, name):
        return os.path.join(self.floors, name)

    def cleanup(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def scratch(self, name):
        path = tempfile.mkdtemp(prefix=f"{name}-", dir=self.folder)
        return path

    def note(self, text):
        self.details.append(text)
        log(text)

    # --- stopping

    def quit_wrenlight(self, proc, pids):
        """Chooses Quit in the main menu, as a person would; stops the process if that fails."""
        if proc.poll() is None:
            try:
                item = self.desktop.items_by_id().get(MAIN_ITEM_ID)
                if item is not None:
                    item.menu().click("Quit")
            except (GLib.Error, KeyError):
                pass  # The answer may never come from a program that quits.
            try:
                proc.wait(TIMEOUT)
            except subprocess.TimeoutExpired:
                pass
        self.desktop.stop(proc)
        wait_tree_gone(pids)

    def stop_floor(self, proc, pids):
        self.desktop.stop(proc)
        wait_tree_gone(pids)

    # --- start

    def start_once(self, argv, env, name, wanted):
        """Seconds from exec until the watcher announced the items `wanted` asks for:
        {"main": s, "all": s} or None for an item that never came."""
        watch = Registrations(self.desktop.bus)
        ids = []

        def done(seen):
            # Each announced item is asked for its id once, when as many as wanted are in: a
            # call in between would hold up the moments taken of the ones after it.
            if len(seen) < wanted["count"]:
                return False
            for at, address in seen[len(ids):]:
                ids.append((at, item_id(self.desktop.bus, address)))
            return len(ids) >= wanted["count"] and any(found == wanted["main"] for _, found in ids)

        try:
            start = time.monotonic()
            proc = self.desktop.spawn(argv, name=name, env=env)
            pids = [proc.pid]
            ok = watch.wait(done, proc, TIMEOUT)
        finally:
            watch.close()
        pids = tree_pids(proc.pid) if proc.poll() is None else pids
        result = {"main": None, "all": None}
        for at, found in ids:
            if found == wanted["main"] and result["main"] is None:
                result["main"] = at - start
        if ok and ids:
            result["all"] = max(at for at, _ in ids) - start
        if wanted["main"] == MAIN_ITEM_ID:
            self.quit_wrenlight(proc, pids)
        else:
            self.stop_floor(proc, pids)
        # The next start is announced only once this one's items are gone from the watcher.
        wait_until(lambda: not any(found in self.desktop.items_by_id() for _, found in ids if found),
                   TIMEOUT, "the items to leave the watcher")
        return result

    def part_start(self):
        repeat = self.args.repeat
        plain = [bookmark_record(n, f"Pinned Page {n}", self.desktop.url(f"/page.html?start={n}"))
                 for n in range(1, 6)]
        # Two bookmarks with their own tray items, drawn from emoji (nothing to download).
        menubar = plain + [bookmark_record(10 + n, f"Menu-bar Page {n}", self.desktop.url(f"/second.html?bar={n}"),
                                           isAddedToMenuBar=True, customEmoji=emoji)
                           for n, emoji in ((1, "🐦"), (2, "🌿"))]
        runs = {
            "wrenlight": ([self.wrenlight], plain, {"main": MAIN_ITEM_ID, "count": 1}),
            "floor_tray": ([self.floor("floor_tray")], None, {"main": "floor_tray", "count": 1}),
            "floor_tray_webkit_linked": ([self.floor("floor_tray_webkit_linked")], None,
                                         {"main": "floor_tray", "count": 1}),
            "wrenlight_menubar": ([self.wrenlight], menubar, {"main": MAIN_ITEM_ID, "count": 3}),
        }
        times = {name: [] for name in runs}
        # One unmeasured round first (files into the page cache), then the rounds, the
        # programs taking turns so that the machine's ups and downs fall on all alike.
        for round_ in range(repeat + 1):
            for name, (argv, bookmarks, wanted) in runs.items():
                env = program_env(self.scratch(name), bookmarks)
                result = self.start_once(argv, env, f"bench-start-{name}", wanted)
                if round_ > 0:
                    times[name].append(result)
            log(f"start round {round_}/{repeat}: " + ", ".join(
                f"{n} {ms(t[-1]['main']) if t else '-'}" for n, t in times.items()))

        def median(name, key):
            values = [r[key] for r in times[name] if r[key] is not None]
            return statistics.median(values) if len(values) == len(times[name]) else None

        fig = {name: {"main_s": median(name, "main"), "all_s": median(name, "all"),
                      "runs": [r["main"] for r in times[name]]} for name in runs}
        self.figures["start"] = fig
        for name in runs:
            self.note(f"start {name}: main item after " + ", ".join(ms(r["main"]) for r in times[name]) +
                      (("; all items after " + ", ".join(ms(r["all"]) for r in times[name]))
                       if runs[name][2]["count"] > 1 else ""))

    # --- the tray's own parts (bench/bench_tray.py)

    def tray_helpers(self):
        return types.SimpleNamespace(ScreenProbe=ScreenProbe, tree_pids=tree_pids, bookmark_record=bookmark_record,
                                     program_env=program_env, log=log, ms=ms, E2E=E2E)

    def part_tray(self):
        bench_tray.part_tray(self, self.tray_helpers())

    def part_xembed(self):
        bench_tray.part_xembed(self, self.tray_helpers())

    # --- idle

    def idle_run(self, name, argv, env, item, quit):
        start = time.monotonic()
        proc = self.desktop.spawn(argv, name=f"bench-idle-{name}", env=env)
        self.desktop.wait_for_item(item, timeout=TIMEOUT)
        left = self.args.idle_after - (time.monotonic() - start)
        if left > 0:
            time.sleep(left)
        memory = TreeMemory(proc.pid)
        woke = wakeups(proc.pid, self.args.wake_seconds)
        pids = tree_pids(proc.pid)
        quit(proc, pids)
        self.note(f"idle {name}, {self.args.idle_after:g} s after exec: {memory.summary()}")
        self.note(f"idle {name}: {woke['total']} wake-up{'' if woke['total'] == 1 else 's'} in {woke['seconds']:g} s"
                  f" over {woke['threads']} threads"
                  f" ({woke['new_threads']} new, {woke['threads_gone']} ended meanwhile)" +
                  "".join(f"\n    {b['switches']:>6}  {b['process']}: {b['thread']} ({b['tid']})"
                          for b in woke["busiest"]))
        return {"memory": memory.figures(), "wakeups": woke}

    def part_idle(self):
        bookmarks = [bookmark_record(n, f"Pinned Page {n}", self.desktop.url(f"/page.html?idle={n}"))
                     for n in range(1, 6)]
        self.figures["idle"] = {
            "wrenlight": self.idle_run("wrenlight", [self.wrenlight], program_env(self.scratch("idle"), bookmarks),
                                       MAIN_ITEM_ID, self.quit_wrenlight),
            "floor": self.idle_run("floor_tray", [self.floor("floor_tray")], program_env(self.scratch("idle-floor")),
                                   "floor_tray", self.stop_floor),
        }

    # --- kept views

    def wrenlight_views(self, name, urls, measure_after):
        """Opens each URL's pinned bookmark in turn through the tray menu and keeps it; returns
        the tree's memory (popover open, newest page shown) after each count in measure_after,
        and the popover's geometry."""
        folder = self.scratch(name)
        program = soak_popover.Program(self.desktop, self.wrenlight, folder, urls, [])
        panel = self.desktop.panel_rect()
        program.rest = (panel.x + panel.width - 60, panel.y + panel.height // 2)
        self.desktop.move_pointer(*program.rest)
        readings, geometry = {}, None
        try:
            for n, url in enumerate(urls, 1):
                program.open(n - 1)
                query = url.split("?", 1)[1]
                wait_until(lambda: [r for r in self.desktop.fixture_state()["requests"] if r["query"] == query],
                           TIMEOUT, f"{url} to be asked for")
                geometry = geometry or self.desktop.window_geometry(program.window)
                if n in measure_after:
                    memory, settled = settle(program.pid, self.args.settle)
                    readings[n] = memory
                    self.note(f"{name} wrenlight, {n} kept: {memory.summary()}" + ("" if settled else " (not settled)"))
                if n < len(urls):
                    program.close("escape")
        finally:
            pids = tree_pids(program.pid)
            program.quit()
            wait_tree_gone(pids)
        return readings, geometry

    def floor_views(self, name, urls, measure_after, geometry, options=None):
        folder = self.scratch(name)
        size = f"{geometry.width}x{geometry.height}" if geometry else "600x700"
        options = self.args.floor_option if options is None else options
        driver = wl_e2e.DriverProcess(self.desktop, [self.floor("floor_webkit"), "--data", os.path.join(folder, "webkit"),
                                                     "--size", size, *options],
                                      f"bench-{name}-floor_webkit", env=self.desktop.child_env(program_env(folder)))
        readings = {}
        try:
            pid = driver.proc.pid
            for n, url in enumerate(urls, 1):
                mark = driver.mark()
                driver.send(f"open {url}")
                driver.wait_line(rf"LOADED {n} .*", timeout=TIMEOUT, after=mark)
                if n in measure_after:
                    memory, settled = settle(pid, self.args.settle)
                    readings[n] = memory
                    self.note(f"{name} floor_webkit, {n} kept: {memory.summary()}" + ("" if settled else " (not settled)"))
        finally:
            pids = tree_pids(driver.proc.pid)
            driver.stop(timeout=TIMEOUT)
            wait_tree_gone(pids)
        return readings

    def part_pages(self):
        port = self.desktop.env["WL_E2E_HTTP_PORT"]
        urls = [f"http://{host}:{port}/page.html?pages={n}" for n, host in enumerate(PAGE_HOSTS, 1)]
        counts = {1, len(urls)}
        self.desktop.reset_fixture()
        mine, geometry = self.wrenlight_views("pages", urls, counts)
        self.geometry = geometry
        floor = self.floor_views("pages", urls, counts, geometry)
        self.figures["pages"] = {str(n): {"wrenlight": mine[n].figures(), "floor": floor[n].figures()}
                                 for n in sorted(counts)}
        self.figures["pages_urls"] = urls

    def part_site(self):
        base, other_port = self.desktop.env["WL_E2E_BASE_URL"], self.desktop.env["WL_E2E_HTTP_PORT2"]
        urls = [f"{base}/page.html?site=same-1", f"{base}/second.html?site=same-2",
                f"http://localhost:{other_port}/page.html?site=other"]
        self.desktop.reset_fixture()
        mine, geometry = self.wrenlight_views("site", urls, {1, 2, 3})
        floor = self.floor_views("site", urls, {1, 2, 3}, geometry)
        self.figures["site"] = {"urls": urls, "wrenlight": {str(n): m.figures() for n, m in mine.items()},
                                "floor": {str(n): m.figures() for n, m in floor.items()}}

    def part_settings(self):
        port = self.desktop.env["WL_E2E_HTTP_PORT"]
        urls = [f"http://{host}:{port}/page.html?settings={n}" for n, host in enumerate(PAGE_HOSTS[:2], 1)]
        count = len(urls)
        self.desktop.reset_fixture()
        runs = {"Wrenlight": []}
        runs.update({f"floor_webkit: {label}": [] for label, _ in FLOOR_VARIANTS})
        geometry = None
        # The variants take turns, so that what the machine does meanwhile falls on all alike.
        for _ in range(self.args.settings_repeat):
            mine, geometry = self.wrenlight_views("settings", urls, {count})
            runs["Wrenlight"].append(mine[count].figures())
            for label, options in FLOOR_VARIANTS:
                floor = self.floor_views("settings", urls, {count}, geometry, options)
                runs[f"floor_webkit: {label}"].append(floor[count].figures())
        self.figures["settings"] = {"urls": urls, "runs": runs}

    # --- popover latency

    def part_popover(self):
        probe = ScreenProbe(self.desktop)
        try:
            mine, geometry = self.popover_wrenlight(probe)
            floor = self.popover_floor(probe, geometry)
        finally:
            probe.close()
        self.figures["popover"] = {"wrenlight": mine, "floor": floor, "geometry": geometry.__dict__,
                                   "grab_ms": probe.grab_ms()}

    def popover_trials(self, probe, name, window, region, reference, trigger, close):
        trials = []
        for n in range(self.args.trials):
            time.sleep(self.args.pause)
            result = probe.measure(window, region, reference, trigger)
            close()
            if result["painted"] is None:
                self.note(f"popover {name}: trial {n + 1} never showed the settled page (timed out)")
            trials.append(result)
        painted = [t["painted"] for t in trials if t["painted"] is not None]
        mapped = [t["mapped"] for t in trials if t["mapped"] is not None]
        self.note(f"popover {name}: painted after " + ", ".join(ms(t) for t in painted) +
                  "; mapped after " + ", ".join(ms(t) for t in mapped))
        return {"painted_s": statistics.median(painted) if painted else None,
                "mapped_s": statistics.median(mapped) if mapped else None,
                "painted_min_s": min(painted) if painted else None,
                "trials": trials}

    def popover_wrenlight(self, probe):
        folder = self.scratch("popover")
        url = self.desktop.url("/page.html?popover=1")
        program = soak_popover.Program(self.desktop, self.wrenlight, folder, [url], [])
        panel = self.desktop.panel_rect()
        program.rest = (panel.x + panel.width - 60, panel.y + panel.height // 2)
        self.desktop.move_pointer(*program.rest)
        try:
            program.open(0)
            wait_until(lambda: [r for r in self.desktop.fixture_state()["requests"] if r["query"] == "popover=1"],
                       TIMEOUT, f"{url} to be asked for")
            time.sleep(self.args.settle)
            geometry = self.desktop.window_geometry(program.window)
            region = page_area(geometry)
            reference = probe.stable_image(region)
            program.close("escape")
            result = self.popover_trials(
                probe, "wrenlight", program.window, region, reference,
                lambda: program.menu.event(program.entries[0], "clicked"), lambda: program.close("escape"))
        finally:
            pids = tree_pids(program.pid)
            program.quit()
            wait_tree_gone(pids)
        return result, geometry

    def popover_floor(self, probe, geometry):
        window_geometry = f"{geometry.width}x{geometry.height}+{geometry.x}+{geometry.y}"
        proc = self.desktop.spawn([self.floor("floor_tray"), "--id", "floor_window", "--window", window_geometry],
                                  name="bench-popover-floor", env=program_env(self.scratch("popover-floor")))
        try:
            item = self.desktop.wait_for_item("floor_window", timeout=TIMEOUT)
            menu = item.menu()
            show = menu.root().find("Show Window").id
            menu.event(show, "clicked")
            window = wait_until(lambda: [w for w in self.desktop.find_windows(pid=proc.pid) if w.geometry.width > 50],
                                TIMEOUT, "the floor's window")[0]
            time.sleep(1.0)
            mapped_at = self.desktop.window_geometry(window.id)
            if (mapped_at.width, mapped_at.height) != (geometry.width, geometry.height):
                self.note(f"popover floor: its window is {mapped_at}, Wrenlight's popover {geometry}")
            region = page_area(mapped_at)
            reference = probe.stable_image(region)

            def viewable():
                done = self.desktop.run(["xwininfo", "-id", str(window.id)], check=False)
                return done.returncode == 0 and "IsViewable" in done.stdout

            def close():
                deadline = time.monotonic() + TIMEOUT
                while True:
                    self.desktop.key("Escape")
                    try:
                        wait_until(lambda: not viewable(), 2.0, "the floor's window to close")
                        return
                    except wl_e2e.WaitTimeout:
                        if time.monotonic() > deadline:
                            raise

            close()
            return self.popover_trials(probe, "floor", window.id, region, reference,
                                       lambda: menu.event(show, "clicked"), close)
        finally:
            self.stop_floor(proc, tree_pids(proc.pid) if proc.poll() is None else [proc.pid])

    # --- the bookmarks manager

    def part_manager(self):
        probe = ScreenProbe(self.desktop)
        try:
            bench_manager.part(self, probe, sys.modules[__name__], self.args.repeat)
        finally:
            probe.close()

    # --- soak

    # --- pages: the first after start, hidden ones (bench/bench_web.py)

    def web_parts(self):
        return bench_web.WebParts(self, page_area, program_env, wait_tree_gone, log)

    def part_first_page(self):
        probe = ScreenProbe(self.desktop)
        try:
            self.web_parts().part_first_page(probe)
        finally:
            probe.close()

    def part_quiet(self):
        self.web_parts().part_quiet()

    def part_soak(self):
        out = os.path.join(self.folder, "soak.json")
        argv = [sys.executable, os.path.join(HERE, "soak_popover.py"), "--env-file", self.desktop.env_file,
                "--build-dir", self.build, "--cycles", str(self.args.soak_cycles), "--json", out]
        if self.args.quick:
            argv += ["--warmup", "3", "--idle", "3", "--progress", str(max(10, self.args.soak_cycles // 2))]
        done = subprocess.run(argv, stdout=subprocess.PIPE, text=True)
        self.soak_report = done.stdout
        if done.returncode != 0:
            raise RuntimeError(f"soak_popover.py exited with {done.returncode}")
        with open(out, encoding="utf-8") as f:
            self.figures["soak"] = json.load(f)


def page_area(window):
    """The page's part of a popover: below the toolbar, inside the frame (what test_wrenlight.py
    calls the web area). The caret of the address field blinks above it."""
    toolbar, margin = 40, 2
    return wl_e2e.Rect(window.x + margin, window.y + toolbar, window.width - 2 * margin,
                       window.height - toolbar - margin)


# ---------------------------------------------------------------- the screen, read from outside


class ScreenProbe:
    """Two X connections of this script's own: one reads the screen's pixels (XGetImage of the
    root window: with no compositor that is what is on screen), one listens for MapNotify."""

    def __init__(self, desktop):
        from Xlib import X, display  # python3-xlib (scripts/install-deps.sh)
        self.X = X
        self.auth = self._local_xauthority(desktop.env)
        previous = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = self.auth
        try:
            self.screen = display.Display(desktop.env["DISPLAY"])
            self.events = display.Display(desktop.env["DISPLAY"])
        finally:
            if previous is None:
                os.environ.pop("XAUTHORITY")
            else:
                os.environ["XAUTHORITY"] = previous
        self.root = self.screen.screen().root
        self.grab_times = []

    @staticmethod
    def _local_xauthority(env):
        """The desktop's cookie is a wildcard entry, which python-xlib does not look for; a copy
        as a local entry for this host and display goes into the desktop's folder."""
        with open(env["XAUTHORITY"], "rb") as f:
            data = f.read()

        def field(at):
            size = int.from_bytes(data[at:at + 2], "big")
            return data[at + 2:at + 2 + size], at + 2 + size

        _, at = field(2)
        _, at = field(at)
        name, at = field(at)
        cookie, _ = field(at)

        def counted(value):
            return len(value).to_bytes(2, "big") + value

        number = env["DISPLAY"].split(":")[1].split(".")[0].encode()
        entry = (256).to_bytes(2, "big") + counted(socket.gethostname().encode()) + counted(number)
        entry += counted(name) + counted(cookie)
        path = os.path.join(env["WL_E2E_ROOT"], "Xauthority-bench")
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(entry)
        return path

    def close(self):
        self.screen.close()
        self.events.close()

    def grab(self, rect):
        start = time.monotonic()
        data = self.root.get_image(rect.x, rect.y, rect.width, rect.height, self.X.ZPixmap, 0xFFFFFFFF).data
        self.grab_times.append(time.monotonic() - start)
        return data

    def grab_ms(self):
        return 1000 * statistics.median(self.grab_times) if self.grab_times else None

    def stable_image(self, rect, timeout=TIMEOUT):
        """The pixels once two readings half a second apart agree."""
        deadline = time.monotonic() + timeout
        last = self.grab(rect)
        while time.monotonic() < deadline:
            time.sleep(0.5)
            now = self.grab(rect)
            if now == last:
                return now
            last = now
        raise RuntimeError(f"the screen at {rect} did not settle within {timeout} s")

    def measure(self, window, rect, reference, trigger, timeout=TIMEOUT):
        """Seconds from just before trigger() until the window was mapped and until the screen
        in `rect` showed `reference`, read as fast as the X server answers."""
        X = self.X
        target = self.events.create_resource_object("window", window)
        target.change_attributes(event_mask=X.StructureNotifyMask)
        self.events.sync()
        while self.events.pending_events():
            self.events.next_event()
        result = {"mapped": None, "painted": None, "reads": 0}
        stop = threading.Event()
        started = threading.Event()
        origin = [None]

        def listen():
            fd = self.events.fileno()
            while not stop.is_set():
                if not self.events.pending_events():
                    select.select([fd], [], [], 0.05)
                while self.events.pending_events():
                    event = self.events.next_event()
                    if event.type == X.MapNotify and event.window.id == window and result["mapped"] is None:
                        result["mapped"] = time.monotonic()

        def watch():
            started.set()
            deadline = time.monotonic() + timeout
            while not stop.is_set() and time.monotonic() < deadline:
                pixels = self.grab(rect)
                result["reads"] += 1
                if origin[0] is not None and pixels == reference:
                    # The moment the answer came: the pixels were there at the latest then.
                    result["painted"] = time.monotonic()
                    return

        listener = threading.Thread(target=listen, daemon=True)
        watcher = threading.Thread(target=watch, daemon=True)
        listener.start()
        watcher.start()
        started.wait()
        origin[0] = time.monotonic()
        trigger()
        watcher.join(timeout + 1)
        # The map may be reported a moment after the pixels were read.
        end = time.monotonic() + 1.0
        while result["mapped"] is None and time.monotonic() < end:
            time.sleep(0.005)
        stop.set()
        listener.join(2)
        target.change_attributes(event_mask=0)
        self.events.sync()
        return {key: (value - origin[0] if value is not None and key != "reads" else value)
                for key, value in result.items()}


# ---------------------------------------------------------------- the report


def mb(kb, unit=True):
    return f"{kb / 1024:.1f}{' MB' if unit else ''}"


def ms(seconds):
    return "-" if seconds is None else f"{1000 * seconds:.0f} ms"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return None
    return a / b


def fmt_ratio(value):
    return "—" if value is None else f"{value:.2f}×"


def met(ok):
    return "—" if ok is None else ("yes" if ok else "no")


def table(figures, args):
    rows = []

    def row(figure, mine, floor, rat, goal, ok):
        rows.append((figure, mine, floor, rat, goal, met(ok)))

    def own_row(mine, floor, goal):
        # The processes' own memory, without their share of the libraries: the steadier figure
        # on a machine where other programs map the same libraries.
        r = ratio(mine["own_kb"], floor["own_kb"])
        row("  of it anon+shmem (the processes' own)", mb(mine["own_kb"]), mb(floor["own_kb"]), fmt_ratio(r),
            f"≤ {goal:g}×", None if r is None else r <= goal)

    if "start" in figures:
        s = figures["start"]
        wl, ft, fl = (s[n]["main_s"] for n in ("wrenlight", "floor_tray", "floor_tray_webkit_linked"))
        r = ratio(wl, ft)
        row(f"exec → main tray item registered (median of {args.repeat})", ms(wl), f"{ms(ft)} (floor_tray)",
            fmt_ratio(r), f"≤ {GOAL_START}×", None if r is None else r <= GOAL_START)
        row("  the floor linked against WebKitGTK, unused", "", f"{ms(fl)} (floor_tray_webkit_linked)",
            f"{fmt_ratio(ratio(fl, ft))} floor_tray's", "", None)
        mb_ = s["wrenlight_menubar"]
        row("  with 2 menu-bar bookmarks: main item / all 3 items", f"{ms(mb_['main_s'])} / {ms(mb_['all_s'])}",
            "", "", "right after the main item", None)
    if "idle" in figures:
        i = figures["idle"]
        wl, fl = i["wrenlight"]["memory"]["pss_kb"], i["floor"]["memory"]["pss_kb"]
        r = ratio(wl, fl)
        row(f"PSS of the process tree, idle, {args.idle_after:g} s after exec", mb(wl), f"{mb(fl)} (floor_tray)",
            fmt_ratio(r), f"≤ {GOAL_IDLE:g}×", None if r is None else r <= GOAL_IDLE)
        own_row(i["wrenlight"]["memory"], i["floor"]["memory"], GOAL_IDLE)
        ww, fw = i["wrenlight"]["wakeups"]["total"], i["floor"]["wakeups"]["total"]
        row(f"wake-ups of the tree in {args.wake_seconds:g} s idle", str(ww), str(fw), fmt_ratio(ratio(ww, fw)),
            "none of its own (≤ floor + 1)", ww <= fw + 1)
    if "pages" in figures:
        for n, p in figures["pages"].items():
            wl, fl = p["wrenlight"]["pss_kb"], p["floor"]["pss_kb"]
            r = ratio(wl, fl)
            row(f"PSS of the tree, {n} kept view{'s' if n != '1' else ''} "
                f"({p['wrenlight']['web_processes']} / {p['floor']['web_processes']} web processes)",
                mb(wl), f"{mb(fl)} (floor_webkit)", fmt_ratio(r), f"≤ {GOAL_PAGES}×",
                None if r is None else r <= GOAL_PAGES)
            own_row(p["wrenlight"], p["floor"], GOAL_PAGES)
    if "popover" in figures:
        p = figures["popover"]
        wl, fl = p["wrenlight"], p["floor"]
        grab = p["grab_ms"]
        over = None if wl["painted_s"] is None or fl["painted_s"] is None else 1000 * (wl["painted_s"] - fl["painted_s"])
        row(f"popover, menu \"clicked\" → mapped (median of {args.trials})", ms(wl["mapped_s"]),
            f"{ms(fl['mapped_s'])} (bare window)", fmt_ratio(ratio(wl["mapped_s"], fl["mapped_s"])), "", None)
        row(f"popover, menu \"clicked\" → page painted (median of {args.trials}; screen read every "
            f"~{grab:.1f} ms)" if grab else "popover, menu \"clicked\" → page painted",
            ms(wl["painted_s"]), f"{ms(fl['painted_s'])} (bare window)",
            fmt_ratio(ratio(wl["painted_s"], fl["painted_s"])) + ("" if over is None else f", {over:+.0f} ms"),
            f"≤ floor + {GOAL_POPOVER_MS:g} ms", None if over is None else over <= GOAL_POPOVER_MS)
    if "site" in figures:
        s = figures["site"]
        w, f = s["wrenlight"], s["floor"]
        row("web processes, 2 views of one site", str(w["2"]["web_processes"]), str(f["2"]["web_processes"]), "",
            "1", w["2"]["web_processes"] == 1)
        row("  and a third view, of another site", str(w["3"]["web_processes"]), str(f["3"]["web_processes"]), "",
            "one more", w["3"]["web_processes"] == w["2"]["web_processes"] + 1)
        wl = w["2"]["pss_kb"] - w["1"]["pss_kb"]
        fl = f["2"]["pss_kb"] - f["1"]["pss_kb"]
        r = ratio(wl, fl)
        row("PSS of a second view of the same site (floor: of a second view)", mb(wl), mb(fl), fmt_ratio(r),
            f"≤ {GOAL_SAME_SITE}×", None if r is None else r <= GOAL_SAME_SITE)
        wl = w["2"]["own_kb"] - w["1"]["own_kb"]
        fl = f["2"]["own_kb"] - f["1"]["own_kb"]
        r = ratio(wl, fl)
        row("  of it anon+shmem", mb(wl), mb(fl), fmt_ratio(r), f"≤ {GOAL_SAME_SITE}×",
            None if r is None else r <= GOAL_SAME_SITE)
    for manager_row in bench_manager.table_rows(figures, args.repeat):
        row(*manager_row)
    bench_tray.rows(figures, row, ms, fmt_ratio, ratio)
    bench_web.rows(figures, args, row)
    for s in figures.get("soak", {}).get("runs", []):
        cycles = s["cycles"]
        rss = (s["idle"]["program_rss_kb"] - s["before"]["program_rss_kb"])
        own = (s["idle"]["program_own_kb"] - s["before"]["program_own_kb"])
        limit = GOAL_SOAK_MB * cycles / GOAL_SOAK_CYCLES
        way = {"escape": "Escape", "click": "a click outside", "mixed": "a mix"}.get(s["way"], s["way"])
        row(f"{cycles:,} popover cycles closed by {way}: the program's RSS growth (anon+shmem PSS)",
            f"{rss / 1024:+.1f} MB ({own / 1024:+.1f} MB)", "", "", f"< {limit:g} MB", rss / 1024 < limit)

    widths = [max(len(str(r[k])) for r in rows + [("figure", "wrenlight", "floor", "ratio", "goal", "met?")])
              for k in range(6)]
    lines = ["| " + " | ".join(h.ljust(w) for h, w in zip(("figure", "wrenlight", "floor", "ratio", "goal", "met?"),
                                                          widths)) + " |",
             "|" + "|".join(("-" * (w + 1) + ":" if k in (1, 2, 3) else "-" * (w + 2)) for k, w in enumerate(widths))
             + "|"]
    for r in rows:
        lines.append("| " + " | ".join(str(v).rjust(w) if k in (1, 2, 3) else str(v).ljust(w)
                                       for k, (v, w) in enumerate(zip(r, widths))) + " |")
    return "\n".join(lines)


def settings_table(settings):
    def web_own(f):
        return f["by_kind"].get("web", {}).get("own", 0)

    runs = settings["runs"]
    base = statistics.median(web_own(f) for f in runs["floor_webkit: the bare floor"])
    repeat = len(next(iter(runs.values())))
    lines = [f"{len(settings['urls'])} kept views ({', '.join(settings['urls'])}); MB, median of {repeat} "
             "(lowest–highest):", "",
             "| program | web processes' own (anon+shmem) | Δ to the bare floor | the tree's own | the tree's PSS |",
             "|---|---:|---:|---:|---:|"]
    for label, figures in runs.items():
        web = [web_own(f) for f in figures]
        spread = f" ({mb(min(web), unit=False)}–{mb(max(web), unit=False)})" if len(web) > 1 else ""
        lines.append(f"| {label} | {mb(statistics.median(web), unit=False)}{spread} | "
                     f"{(statistics.median(web) - base) / 1024:+.1f} | "
                     f"{mb(statistics.median(f['own_kb'] for f in figures), unit=False)} | "
                     f"{mb(statistics.median(f['pss_kb'] for f in figures), unit=False)} |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build-dir", default=os.path.join(SOURCE_ROOT, "build-bench"),
                    help="build folder with app/wrenlight and bench/floors/ (default: build-bench)")
    ap.add_argument("--env-file", help="a desktop already up (desktop.sh up); else one is brought up")
    ap.add_argument("--quick", action="store_true",
                    help="fewer repetitions and shorter waits (3 starts, 15 s of wake-ups, 5 trials, 100 cycles)")
    ap.add_argument("--only", default=",".join(PARTS),
                    help=f"parts to run, comma-separated ({', '.join(PARTS)}; and {', '.join(EXTRA_PARTS)}, "
                         "only when named)")
    ap.add_argument("--repeat", type=int, help="starts per program (default 7; quick 3)")
    ap.add_argument("--idle-after", type=float, default=10.0, help="seconds after exec of the idle reading")
    ap.add_argument("--wake-seconds", type=float, help="seconds over which wake-ups are counted (60; quick 15)")
    ap.add_argument("--settle", type=float, help="seconds a page gets before its memory is read (5; quick 3)")
    ap.add_argument("--trials", type=int, help="popover openings per program (20; quick 5)")
    ap.add_argument("--pause", type=float, default=0.5, help="seconds between popover trials")
    ap.add_argument("--soak-cycles", type=int, help="popover cycles of the soak (1000; quick 100)")
    ap.add_argument("--no-soak", action="store_true", help="leave the soak out")
    ap.add_argument("--floor-option", action="append", default=[],
                    help="an option for floor_webkit (e.g. --user-script), to try one of Wrenlight's settings")
    ap.add_argument("--settings-repeat", type=int, help="runs of each variant in the settings part (3; quick 1)")
    ap.add_argument("--xembed-repeat", type=int, help="program starts per menu size in the xembed part (3; quick 1)")
    ap.add_argument("--json", help="also write every figure to this file")
    bench_web.add_arguments(ap)
    args = ap.parse_args()
    quick = args.quick
    args.repeat = args.repeat or (3 if quick else 7)
    args.wake_seconds = args.wake_seconds if args.wake_seconds is not None else (15.0 if quick else 60.0)
    args.settle = args.settle if args.settle is not None else (3.0 if quick else 5.0)
    args.trials = args.trials or (5 if quick else 20)
    args.soak_cycles = args.soak_cycles or (100 if quick else GOAL_SOAK_CYCLES)
    args.settings_repeat = args.settings_repeat or (1 if quick else 3)
    args.xembed_repeat = args.xembed_repeat or (1 if quick else 3)
    args.build_dir = os.path.abspath(args.build_dir)
    bench_web.settle_arguments(args)
    parts = [p for p in args.only.split(",") if p]
    unknown = [p for p in parts if p not in PARTS + EXTRA_PARTS]
    if unknown:
        ap.error(f"unknown parts: {', '.join(unknown)}")
    if args.no_soak and "soak" in parts:
        parts.remove("soak")

    needed = [os.path.join(args.build_dir, "app", "wrenlight")] + [
        os.path.join(args.build_dir, "bench", "floors", name)
        for name in ("floor_tray", "floor_tray_webkit_linked", "floor_webkit")]
    for path in needed:
        if not os.access(path, os.X_OK):
            sys.exit(f"desktop-bench: {path} is not built")

    failed = None
    with wl_e2e.desktop_for(args.env_file, log) as desktop:
        bench = Bench(desktop, args)
        try:
            for part in parts:
                log(f"== {part}")
                try:
                    getattr(bench, f"part_{part}")()
                except Exception as e:  # noqa: BLE001 - the other parts still run; the exit tells
                    failed = failed or e
                    log(f"{part} could not be driven: {e!r}; the logs are in "
                        f"{desktop.env['WL_E2E_LOGS']}")
        finally:
            bench.cleanup()

    print()
    print(f"Wrenlight against its floors on the test desktop ({os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.1f}){', quick run' if quick else ''}")
    print()
    print(table(bench.figures, args))
    if "settings" in bench.figures:
        print()
        print(settings_table(bench.figures["settings"]))
    print()
    print("Details:")
    for line in bench.details:
        print(f"  {line}")
    if "pages_urls" in bench.figures:
        print(f"  pages: {', '.join(bench.figures['pages_urls'])}")
    if "site" in bench.figures:
        print(f"  site: {', '.join(bench.figures['site']['urls'])}")
    if getattr(bench, "soak_report", None):
        print("\nThe soak (bench/soak_popover.py):" + bench.soak_report.rstrip("\n").replace("\n", "\n  "))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(bench.figures, f, indent=2, default=lambda o: o.__dict__)
    if failed is not None:
        print(f"\ndesktop-bench: a part could not be driven: {failed}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
