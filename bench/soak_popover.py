#!/usr/bin/python3
"""Opens and closes the popover many times and reports what it costs in memory.

Runs the real program (a release build) on a private test desktop (tests/e2e/desktop.sh)
with one pinned bookmark pointing at a fixture page. The page is opened once and left to
load, then the popover is opened and closed again and again the way a person does it: the
bookmark chosen in the tray menu (a dbusmenu "clicked" event, as the panel sends it), the
popover waited for on screen, then a click into it (shown from the menu, it has the keyboard
once clicked into) and Escape, or a click on the empty desktop outside it, or a mix of both.
Each way of closing gets its own run of cycles, one after the other in the same program. The
proportional set size (PSS, /proc/PID/smaps_rollup) of the program and of its WebKit web and
network processes is read before each run, right after it, and after an idle time, and the
growth is compared with what a long-running tray program can afford.

    bench/soak_popover.py [--cycles N] [--close escape,click,mixed] [--build-dir DIR]
                          [--env-file FILE] [--json FILE]

Without --env-file a desktop is brought up for the run and taken down after it. This is a
measurement, not a test: it exits non-zero only when the program cannot be driven, or with
--strict when the growth is over the goals.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(HERE)
E2E = os.path.join(SOURCE_ROOT, "tests", "e2e")
# The helpers are imported from the source tree, which stays free of bytecode.
sys.dont_write_bytecode = True
sys.path.insert(0, E2E)
import wl_e2e  # noqa: E402
from gi.repository import GLib  # noqa: E402
from wl_e2e import wait_until  # noqa: E402

ITEM_ID = "wrenlight"
BOOKMARK_TITLE = "Soak Page {}"
# What 1,000 cycles may add, in MB of PSS, once the program has been idle a moment.
GOAL_CYCLES = 1000
GOAL_PROGRAM_MB = 5.0
GOAL_WEB_MB = 20.0
# Generous waits: other desktops may be busy on the same machine.
OPEN_TIMEOUT = 30.0
CLOSE_TIMEOUT = 30.0
ESCAPE_RETRY = 2.0
WAYS = ("escape", "click", "mixed")
# In the mix, the share of closes by a click outside: the way most people close the popover.
MIXED_CLICK_SHARE = 0.7


def log(message):
    print(f"soak: {message}", file=sys.stderr, flush=True)


# ---------------------------------------------------------------- processes and memory


def read_text(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")
    except OSError:
        return None


def process_table():
    """{pid: (parent pid, command name)} of every process now."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        stat = read_text(f"/proc/{name}/stat")
        if not stat:
            continue
        close = stat.rindex(")")
        table[int(name)] = (int(stat[close + 2:].split()[1]), stat[stat.index("(") + 1:close])
    return table


def descendants(pid, table):
    children = {}
    for child, (parent, _) in table.items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def memory_kb(pid):
    """{"pss", "own", "file", "rss": kB} from smaps_rollup, or None when the process is gone.

    "own" is the PSS of anonymous and shared memory, without the file pages (libraries) in
    PSS: their share moves with every other program on the machine that maps the same
    libraries (other WebKit programs, test runs), while this part is what the process made.
    """
    text = read_text(f"/proc/{pid}/smaps_rollup")
    if not text:
        return None
    fields = {}
    for line in text.splitlines():
        key, _, rest = line.partition(":")
        if rest.strip().endswith("kB"):
            fields[key] = int(rest.split()[0])
    if "Pss" not in fields:
        return None
    return {"pss": fields["Pss"], "own": fields.get("Pss_Anon", 0) + fields.get("Pss_Shmem", 0),
            "file": fields.get("Pss_File", 0), "rss": fields["Rss"]}


def find_program(launcher_pid, executable):
    """The program's own pid: the launched process, or (under a wrapper such as heaptrack)
    the descendant that runs the executable."""
    executable = os.path.realpath(executable)
    for pid in [launcher_pid, *descendants(launcher_pid, process_table())]:
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == executable:
                return pid
        except OSError:
            pass
    return None


class Sample:
    """The memory of the program and of each WebKit process it started, at one moment."""

    def __init__(self, program_pid):
        table = process_table()
        self.program = memory_kb(program_pid)
        self.web = {}
        self.network = {}
        for pid in descendants(program_pid, table):
            name = table[pid][1]
            # The kernel cuts command names to 15 characters.
            if name.startswith("WebKitWebProces"):
                kind = self.web
            elif name.startswith("WebKitNetworkPr"):
                kind = self.network
            else:
                continue
            if (values := memory_kb(pid)) is not None:
                kind[pid] = values

    @staticmethod
    def total(processes, key):
        return sum(values[key] for values in processes.values())

    def figures(self):
        figures = {}
        for key in ("pss", "own", "rss"):
            figures[f"program_{key}_kb"] = self.program[key]
            figures[f"web_{key}_kb"] = self.total(self.web, key)
        figures["network_pss_kb"] = self.total(self.network, "pss")
        figures["web_processes"] = len(self.web)
        return figures


# ---------------------------------------------------------------- the program on the desktop


class Program:
    def __init__(self, desktop, executable, folder, page_urls, wrap):
        self.desktop = desktop
        data = os.path.join(folder, "data")
        os.makedirs(os.path.join(data, "Wrenlight"))
        titles = [BOOKMARK_TITLE.format(n) for n in range(1, len(page_urls) + 1)]
        bookmarks = [{"id": f"soak-page-{n}", "title": title, "url": url, "isPinned": True,
                      "isAddedToMenuBar": False, "createdAt": 788918400.0, "shouldReloadOnOpen": False,
                      "isAlwaysOnTop": True, "prefersDetached": False, "openInSystemBrowser": False}
                     for n, (title, url) in enumerate(zip(titles, page_urls), 1)]
        with open(os.path.join(data, "Wrenlight", "bookmarks.json"), "w", encoding="utf-8") as f:
            json.dump({"bookmarks": bookmarks}, f)
        env = {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": os.path.join(folder, "config"),
               "XDG_CACHE_HOME": os.path.join(folder, "cache")}
        self.proc = desktop.spawn([*wrap, executable], name="wrenlight-soak", env=env)
        self.pid = wait_until(lambda: self._alive() and find_program(self.proc.pid, executable), 30,
                              "the program's process")
        self.item = desktop.wait_for_item(ITEM_ID, timeout=30)
        self.menu = self.item.menu()
        root = self.menu.root()
        # For each bookmark the entry in its submenu that opens it (the other one opens the
        # system browser).
        self.entries = []
        for title in titles:
            pinned = next(c for c in root.children if c.text == title)
            self.entries.append(next(c for c in pinned.children if c.text == title).id)
        self.window = None
        # Where the pointer is when the bookmark is chosen: the popover hangs below it.
        self.rest = None

    def _alive(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"the program exited with {self.proc.returncode}; see wrenlight-soak.log "
                               f"in {self.desktop.env['WL_E2E_LOGS']}")
        return True

    def _viewable(self):
        done = self.desktop.run(["xwininfo", "-id", str(self.window)], check=False)
        return done.returncode == 0 and "IsViewable" in done.stdout

    def _shown_again(self):
        if self._viewable():
            return True
        # A window of its own for each opening would be found anew.
        if self.desktop.run(["xwininfo", "-id", str(self.window)], check=False).returncode != 0:
            self.window = self._popover() or self.window
            return self._viewable()
        return False

    def _popover(self):
        windows = [w for w in self.desktop.find_windows(pid=self.pid) if w.geometry.width > 50]
        return windows[0].id if windows else None

    def open(self, bookmark=0):
        self._alive()
        self.menu.event(self.entries[bookmark], "clicked")
        if self.window is None:
            self.window = wait_until(self._popover, OPEN_TIMEOUT, "the popover")
        else:
            wait_until(self._shown_again, OPEN_TIMEOUT, "the popover to show again")

    def close(self, how):
        deadline = time.monotonic() + CLOSE_TIMEOUT
        while True:
            # The key or click can come before the popover has its grab and the focus; it is
            # then given again.
            if how == "escape":
                # On the toolbar, left of its first button, where nothing is (1 pixel of frame,
                # the 5 of the resize strip).
                shown = self.desktop.window_geometry(self.window)
                self.desktop.click(shown.x + 7, shown.y + 21)
                self.desktop.key("Escape")
            else:
                self.desktop.click(300, 600)
            try:
                wait_until(lambda: not self._viewable(), ESCAPE_RETRY, "the popover to close")
                if self.rest:
                    # Back to the panel, or the next popover would hang below the click.
                    self.desktop.move_pointer(*self.rest)
                return
            except wl_e2e.WaitTimeout:
                self._alive()
                if time.monotonic() > deadline:
                    raise

    def quit(self):
        if self.proc.poll() is None:
            try:
                self.menu.click("Quit")
            except GLib.Error:
                pass  # The answer may never come from a program that quits.
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.desktop.stop(self.proc)


# ---------------------------------------------------------------- the run


def mb(kb):
    return kb / 1024.0


def report(way, samples, cycles, seconds):
    before, after, idle = (samples[k].figures() for k in ("before", "after", "idle"))
    rows = [("program PSS", "program_pss_kb"), ("  anon+shmem PSS", "program_own_kb"),
            ("  RSS", "program_rss_kb"), ("web process PSS", "web_pss_kb"),
            ("  anon+shmem PSS", "web_own_kb"), ("  RSS", "web_rss_kb"),
            ("network process PSS", "network_pss_kb")]
    print(f"\n{cycles} popover open/close cycles closed by {DESCRIPTIONS[way]} in {seconds:.0f} s "
          f"({1000 * seconds / cycles:.0f} ms each); web processes: {idle['web_processes']}")
    print(f"{'MB':<22}{'before':>9}{'after':>9}{'idle':>9}{'growth':>9}{'per cycle':>11}")
    for label, key in rows:
        growth = idle[key] - before[key]
        print(f"{label:<22}{mb(before[key]):>9.1f}{mb(after[key]):>9.1f}{mb(idle[key]):>9.1f}"
              f"{mb(growth):>+9.1f}{growth / cycles:>+9.1f}kB")
    scale = cycles / GOAL_CYCLES
    verdicts = []
    for label, key, goal in (("program", "program", GOAL_PROGRAM_MB), ("web process", "web", GOAL_WEB_MB)):
        limit = goal * scale
        pss, own = (mb(idle[f"{key}_{kind}_kb"] - before[f"{key}_{kind}_kb"]) for kind in ("pss", "own"))
        # The verdict goes by the process's own memory; PSS as a whole can move by several MB
        # when other programs start or end that map the same libraries.
        verdicts.append(own < limit)
        print(f"{label}: grew {pss:+.1f} MB PSS, {own:+.1f} MB of it anon+shmem; goal < {limit:.1f} MB "
              f"({goal:g} MB per {GOAL_CYCLES} cycles): {'within' if own < limit else 'OVER'}"
              f"{'' if pss < limit else ' (PSS as a whole over it)'}")
    return {"way": way, "cycles": cycles, "seconds": seconds, "before": before, "after": after,
            "idle": idle}, all(verdicts)


DESCRIPTIONS = {"escape": "Escape", "click": "a click outside",
                "mixed": f"a mix ({MIXED_CLICK_SHARE:.0%} clicks outside, the rest Escape)"}


class Closer:
    """How each cycle closes the popover: always one way, or a mix that is the same on every run."""

    def __init__(self, way):
        self.way = way
        self.choice = random.Random(1000)

    def __call__(self):
        if self.way != "mixed":
            return self.way
        return "click" if self.choice.random() < MIXED_CLICK_SHARE else "escape"


def soak(desktop, args):
    executable = args.program or os.path.join(args.build_dir, "app", "wrenlight")
    if not os.access(executable, os.X_OK):
        raise RuntimeError(f"{executable} is not built")
    folder = tempfile.mkdtemp(prefix="wl-soak-")
    program = None
    try:
        wrap = args.wrap.split() if args.wrap else []
        pages = args.pages.split(",")
        paths = [page.split("?")[0] for page in pages]
        program = Program(desktop, executable, folder, [desktop.url(page) for page in pages], wrap)
        # The pointer rests on the panel, as it does after a choice in the tray menu.
        panel = desktop.panel_rect()
        program.rest = (panel.x + panel.width - 60, panel.y + panel.height // 2)
        desktop.move_pointer(*program.rest)

        desktop.reset_fixture()
        for n, page in enumerate(pages):
            log(f"first opening of {page}")
            program.open(n)
            wait_until(lambda: desktop.requests_for(paths[n]), 30, f"{page} to be asked for")
            time.sleep(args.load_wait)
            program.close("escape")

        runs, within = [], True
        for way in args.close:
            close = Closer(way)
            for cycle in range(args.warmup):
                program.open(cycle % len(pages))
                time.sleep(args.dwell)
                program.close(close())
            time.sleep(args.idle)
            samples = {"before": Sample(program.pid)}
            log(f"{way}, before: {samples['before'].figures()}")

            started = time.monotonic()
            for cycle in range(1, args.cycles + 1):
                # With several pages, each opening shows another one than the last.
                program.open(cycle % len(pages))
                time.sleep(args.dwell)
                program.close(close())
                if cycle % args.progress == 0:
                    log(f"{way}, {cycle} cycles: {Sample(program.pid).figures()}")
            seconds = time.monotonic() - started
            samples["after"] = Sample(program.pid)
            time.sleep(args.idle)
            samples["idle"] = Sample(program.pid)
            figures, run_within = report(way, samples, args.cycles, seconds)
            runs.append(figures)
            within = within and run_within
        for page, path in zip(pages, paths):
            if (loads := len(desktop.requests_for(path))) != 1:
                log(f"warning: {page} was asked for {loads} times; the program should keep it")
        if args.json:
            with open(args.json, "w", encoding="utf-8") as f:
                json.dump({"pages": pages, "runs": runs}, f, indent=2)
        return within
    finally:
        if program:
            program.quit()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cycles", type=int, default=GOAL_CYCLES,
                    help="open/close cycles of each way of closing (default %(default)s)")
    ap.add_argument("--build-dir", default=os.path.join(SOURCE_ROOT, "build-bench"),
                    help="build folder with app/wrenlight (default: build-bench, the release build)")
    ap.add_argument("--env-file", help="a desktop already up (desktop.sh up); else one is brought up")
    ap.add_argument("--pages", default="/page.html",
                    help="fixture pages, comma-separated: one pinned bookmark each, opened in turn")
    ap.add_argument("--program", help="the program to run (default: app/wrenlight in the build folder)")
    ap.add_argument("--close", default=",".join(WAYS),
                    help="how the popover is closed, comma-separated, a run of cycles each: escape, "
                         "click (outside it), mixed (default %(default)s)")
    ap.add_argument("--dwell", type=float, default=0.1, help="seconds the popover stays open")
    ap.add_argument("--warmup", type=int, default=10, help="cycles before the first measurement")
    ap.add_argument("--idle", type=float, default=5.0, help="seconds idle before measuring")
    ap.add_argument("--load-wait", type=float, default=3.0, help="seconds the page gets to load at first")
    ap.add_argument("--progress", type=int, default=100, help="report memory every N cycles")
    ap.add_argument("--wrap", help="a command to run the program under, e.g. 'heaptrack -o /tmp/wl'")
    ap.add_argument("--json", help="also write the figures to this file")
    ap.add_argument("--strict", action="store_true", help="exit 1 when the growth is over the goals")
    args = ap.parse_args()
    args.build_dir = os.path.abspath(args.build_dir)
    args.close = args.close.split(",")
    if unknown := [way for way in args.close if way not in WAYS]:
        ap.error(f"--close: unknown way {', '.join(unknown)}; the ways are {', '.join(WAYS)}")

    with wl_e2e.desktop_for(args.env_file, log) as desktop:
        within = soak(desktop, args)
    return 0 if within or not args.strict else 1


if __name__ == "__main__":
    sys.exit(main())
