"""The desktop benchmark's parts about pages (bench/desktop_bench.py imports them):

  first_page  from the first menu choice after start (--first-page-after seconds after exec, a
              moment a person could choose at) to its page painted (the screen's pixels in the
              page's area equal to those of the settled page), median of --first-page-repeat
              fresh starts, against floor_webkit --on-request, which makes its web context, its
              window and its view only when asked ("open URL" on its standard input) and is
              timed from that request, its window in the place and of the size of Wrenlight's
              web area
  quiet       five kept pages of five sites, each a fixture that runs a timer every 10 ms, all
              hidden (Wrenlight's popover closed; the floor's window hidden): the CPU time of
              the whole process tree over --quiet-seconds, median of --quiet-repeat runs taking
              turns, and what each page's document.visibilityState said

Each part takes the desktop benchmark's Bench (its desktop, arguments, notes and figures).
"""

import os
import statistics
import threading
import time

import soak_popover
import wl_e2e
from wl_e2e import wait_until

PARTS = ("first_page", "quiet")
GOAL_FIRST_PAGE = 1.1
GOAL_QUIET = 1.1
QUIET_HOSTS = ("quiet1.localhost", "quiet2.localhost", "quiet3.localhost", "quiet4.localhost",
               "quiet5.localhost")
TIMEOUT = 30.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def add_arguments(ap):
    ap.add_argument("--first-page-after", type=float, default=10.0,
                    help="seconds after exec of the first menu choice (10)")
    ap.add_argument("--first-page-repeat", type=int, help="fresh starts per program (5; quick 3)")
    ap.add_argument("--quiet-seconds", type=float, help="seconds of hidden pages measured (60; quick 15)")
    ap.add_argument("--quiet-repeat", type=int, help="runs per program of the quiet part (3; quick 1)")


def settle_arguments(args):
    args.first_page_repeat = args.first_page_repeat or (3 if args.quick else 5)
    args.quiet_seconds = args.quiet_seconds or (15.0 if args.quick else 60.0)
    args.quiet_repeat = args.quiet_repeat or (1 if args.quick else 3)


def spread(values, show):
    """"median (lowest–highest)" of the values, each shown by `show`."""
    if not values:
        return "-"
    text = show(statistics.median(values))
    return text if len(values) < 2 else f"{text} ({show(min(values))}–{show(max(values))})"


def ms(seconds):
    return "-" if seconds is None else f"{1000 * seconds:.0f} ms"


# ---------------------------------------------------------------- CPU time of a tree


def cpu_seconds(pid):
    """{pid: (kind, user + system seconds)} of the tree's processes (each with all its threads)."""
    table = soak_popover.process_table()
    found = {}
    for member in [pid, *soak_popover.descendants(pid, table)]:
        stat = soak_popover.read_text(f"/proc/{member}/stat")
        if not stat or member not in table:
            continue
        fields = stat.rsplit(")", 1)[1].split()
        # After the command: state, ppid, ... utime and stime are the 12th and 13th.
        ticks = int(fields[11]) + int(fields[12])
        name = table[member][1]
        kind = "program" if member == pid else (
            "web" if name.startswith("WebKitWebProces") else "network" if name.startswith("WebKitNetworkPr")
            else name)
        found[member] = (kind, ticks / CLOCK_TICKS)
    return found


def cpu_over(pid, seconds):
    """The tree's CPU time over `seconds`, in all and by kind of process. A process that ends
    meanwhile takes its time with it; those are counted apart."""
    before = cpu_seconds(pid)
    time.sleep(seconds)
    after = cpu_seconds(pid)
    kinds = {}
    for member, (kind, used) in after.items():
        kinds[kind] = kinds.get(kind, 0.0) + used - before.get(member, (kind, 0.0))[1]
    return {"seconds": seconds, "cpu_s": sum(kinds.values()), "by_kind": kinds,
            "ended": sum(1 for member in before if member not in after)}


# ---------------------------------------------------------------- the screen, until a picture


def wait_for_picture(probe, rect, reference, trigger, timeout=TIMEOUT):
    """Seconds from just before trigger() until the screen in `rect` showed `reference`."""
    result = {"painted": None, "reads": 0}
    started = threading.Event()
    origin = [None]

    def watch():
        started.set()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pixels = probe.grab(rect)
            result["reads"] += 1
            if origin[0] is not None and pixels == reference:
                result["painted"] = time.monotonic()
                return

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    started.wait()
    origin[0] = time.monotonic()
    wall = time.time()
    trigger()
    watcher.join(timeout + 1)
    return {"painted_s": None if result["painted"] is None else result["painted"] - origin[0],
            "reads": result["reads"], "wall_origin": wall}


def asked_after(desktop, query, wall_origin):
    """Seconds from the trigger until the fixture server was asked for the page."""
    asked = [r["time"] for r in desktop.fixture_state()["requests"] if r["query"] == query and "time" in r]
    return min(asked) - wall_origin if asked else None


# ---------------------------------------------------------------- the parts


class WebParts:
    """`bench` is the desktop benchmark's Bench; `page_area`, `program_env`, `wait_gone` and
    `log` its helpers of those names (the popover's web area, a program's own folders, waiting
    for a process tree to end, a line on stderr)."""

    def __init__(self, bench, page_area, program_env, wait_gone, log):
        self.bench = bench
        self.desktop = bench.desktop
        self.args = bench.args
        self.page_area = page_area
        self.program_env = program_env
        self.wait_gone = wait_gone
        self.log = log

    def note(self, text):
        self.bench.note(text)

    # --- the first page

    def first_page_wrenlight(self, probe, url, query, region, reference):
        """One fresh start: the first choice --first-page-after seconds after exec; returns the
        figures and, when no reference was given, the settled page's geometry and pixels."""
        desktop = self.desktop
        folder = self.bench.scratch("first-page")
        start = time.monotonic()
        program = soak_popover.Program(desktop, self.bench.wrenlight, folder, [url], [])
        panel = desktop.panel_rect()
        program.rest = (panel.x + panel.width - 60, panel.y + panel.height // 2)
        desktop.move_pointer(*program.rest)
        try:
            left = self.args.first_page_after - (time.monotonic() - start)
            if left > 0:
                time.sleep(left)
            result = None
            if reference is not None:
                result = wait_for_picture(probe, region, reference,
                                          lambda: program.menu.event(program.entries[0], "clicked"))
            else:
                program.open(0)
            wait_until(lambda: [r for r in desktop.fixture_state()["requests"] if r["query"] == query],
                       TIMEOUT, f"{url} to be asked for")
            if result is not None:
                result["asked_s"] = asked_after(desktop, query, result["wall_origin"])
                return result, None
            program.window = program.window or wait_until(program._popover, TIMEOUT, "the popover")
            time.sleep(self.args.settle)
            geometry = desktop.window_geometry(program.window)
            region = self.page_area(geometry)
            return None, (region, probe.stable_image(region))
        finally:
            pids = soak_popover.descendants(program.pid, soak_popover.process_table()) + [program.pid]
            program.quit()
            self.wait_gone(pids)

    def first_page_floor(self, probe, url, query, region, reference):
        desktop = self.desktop
        folder = self.bench.scratch("first-page-floor")
        start = time.monotonic()
        driver = wl_e2e.DriverProcess(
            desktop, [self.bench.floor("floor_webkit"), "--data", os.path.join(folder, "webkit"), "--on-request",
                      "--size", f"{region.width}x{region.height}", "--at", f"{region.x},{region.y}"],
            "bench-first-page-floor_webkit", env=desktop.child_env(self.program_env(folder)))
        try:
            left = self.args.first_page_after - (time.monotonic() - start)
            if left > 0:
                time.sleep(left)
            mark = driver.mark()
            if reference is not None:
                result = wait_for_picture(probe, region, reference, lambda: driver.send(f"open {url}"))
            else:
                result = None
                driver.send(f"open {url}")
            driver.wait_line(r"LOADED 1 .*", timeout=TIMEOUT, after=mark)
            if result is not None:
                result["asked_s"] = asked_after(desktop, query, result["wall_origin"])
                return result, None
            time.sleep(self.args.settle)
            return None, (region, probe.stable_image(region))
        finally:
            pids = soak_popover.descendants(driver.proc.pid, soak_popover.process_table()) + [driver.proc.pid]
            driver.stop(timeout=TIMEOUT)
            self.wait_gone(pids)

    def part_first_page(self, probe):
        port = self.desktop.env["WL_E2E_HTTP_PORT"]
        self.desktop.reset_fixture()
        runs = {"wrenlight": self.first_page_wrenlight, "floor": self.first_page_floor}
        references = {}
        # The settled page of each, from an unmeasured start (which also brings the files into
        # the page cache): its place on the screen and its pixels. The floor's window takes
        # the place and size of Wrenlight's web area.
        query = "first=reference-wrenlight"
        _, references["wrenlight"] = runs["wrenlight"](probe, f"http://first.localhost:{port}/page.html?{query}",
                                                       query, None, None)
        query = "first=reference-floor"
        _, references["floor"] = runs["floor"](probe, f"http://first.localhost:{port}/page.html?{query}",
                                               query, references["wrenlight"][0], None)
        trials = {name: [] for name in runs}
        for n in range(1, self.args.first_page_repeat + 1):
            for name, run in runs.items():
                query = f"first={name}-{n}"
                region, reference = references[name]
                result, _ = run(probe, f"http://first.localhost:{port}/page.html?{query}", query, region, reference)
                if result["painted_s"] is None:
                    self.note(f"first page {name}: start {n} never showed the settled page (timed out)")
                trials[name].append(result)
            self.log(f"first page round {n}/{self.args.first_page_repeat}: " + ", ".join(
                f"{name} {ms(t[-1]['painted_s'])}" for name, t in trials.items()))
        figures = {}
        for name, results in trials.items():
            painted = [r["painted_s"] for r in results if r["painted_s"] is not None]
            asked = [r["asked_s"] for r in results if r.get("asked_s") is not None]
            figures[name] = {"painted_s": statistics.median(painted) if len(painted) == len(results) else None,
                             "painted_runs": painted, "asked_runs": asked,
                             "asked_s": statistics.median(asked) if asked else None}
            self.note(f"first page {name}, chosen {self.args.first_page_after:g} s after exec: painted after "
                      + ", ".join(ms(p) for p in painted) + "; the page asked for after "
                      + ", ".join(ms(a) for a in asked))
        self.bench.figures["first_page"] = figures

    # --- hidden pages

    def quiet_urls(self, run):
        port = self.desktop.env["WL_E2E_HTTP_PORT"]
        return [(f"http://{host}:{port}/ticker.html?frame=quiet-{run}-{n}", f"quiet-{run}-{n}")
                for n, host in enumerate(QUIET_HOSTS, 1)]

    def visibilities(self, frames):
        reported = self.desktop.fixture_state()["frames"]
        return {frame: reported.get(frame, {}).get("visibility") for frame in frames}

    def wait_hidden(self, name, frames):
        """Waits for every page to report itself hidden; notes the ones that never did."""
        try:
            wait_until(lambda: all(v == "hidden" for v in self.visibilities(frames).values()), TIMEOUT,
                       "every page to be hidden")
        except wl_e2e.WaitTimeout:
            pass
        seen = self.visibilities(frames)
        if any(v != "hidden" for v in seen.values()):
            self.note(f"quiet {name}: pages not hidden: " + ", ".join(f"{f} {v}" for f, v in seen.items()
                                                                       if v != "hidden"))
        return seen

    def quiet_wrenlight(self, run):
        desktop = self.desktop
        pages = self.quiet_urls(f"w{run}")
        program = soak_popover.Program(desktop, self.bench.wrenlight, self.bench.scratch("quiet"),
                                       [url for url, _ in pages], [])
        panel = desktop.panel_rect()
        program.rest = (panel.x + panel.width - 60, panel.y + panel.height // 2)
        desktop.move_pointer(*program.rest)
        try:
            for n, (_, frame) in enumerate(pages):
                program.open(n)
                wait_until(lambda: self.visibilities([frame])[frame] == "visible", TIMEOUT, f"{frame} to be shown")
                program.close("escape")
            seen = self.wait_hidden("wrenlight", [frame for _, frame in pages])
            time.sleep(self.args.settle)
            used = cpu_over(program.pid, self.args.quiet_seconds)
            if program.proc.poll() is not None:
                used["exited"] = program.proc.returncode
                self.note(f"quiet wrenlight: run {run}: the program exited with {program.proc.returncode} while "
                          f"measured; see wrenlight-soak.log in {desktop.env['WL_E2E_LOGS']}")
        finally:
            pids = soak_popover.descendants(program.pid, soak_popover.process_table()) + [program.pid]
            program.quit()
            self.wait_gone(pids)
        return {**used, "visibility": seen}

    def quiet_floor(self, run, geometry):
        desktop = self.desktop
        pages = self.quiet_urls(f"f{run}")
        folder = self.bench.scratch("quiet-floor")
        size = f"{geometry.width}x{geometry.height}" if geometry else "600x700"
        driver = wl_e2e.DriverProcess(desktop, [self.bench.floor("floor_webkit"), "--data",
                                                os.path.join(folder, "webkit"), "--size", size,
                                                *self.args.floor_option],
                                      "bench-quiet-floor_webkit", env=desktop.child_env(self.program_env(folder)))
        try:
            for n, (url, frame) in enumerate(pages, 1):
                mark = driver.mark()
                driver.send(f"open {url}")
                driver.wait_line(rf"LOADED {n} .*", timeout=TIMEOUT, after=mark)
                wait_until(lambda: self.visibilities([frame])[frame] == "visible", TIMEOUT, f"{frame} to be shown")
            driver.send("hide")
            seen = self.wait_hidden("floor", [frame for _, frame in pages])
            time.sleep(self.args.settle)
            used = cpu_over(driver.proc.pid, self.args.quiet_seconds)
        finally:
            pids = soak_popover.descendants(driver.proc.pid, soak_popover.process_table()) + [driver.proc.pid]
            driver.stop(timeout=TIMEOUT)
            self.wait_gone(pids)
        return {**used, "visibility": seen}

    def part_quiet(self):
        self.desktop.reset_fixture()
        runs = {"wrenlight": [], "floor": []}
        geometry = getattr(self.bench, "geometry", None)
        for run in range(1, self.args.quiet_repeat + 1):
            runs["wrenlight"].append(self.quiet_wrenlight(run))
            runs["floor"].append(self.quiet_floor(run, geometry))
            self.log(f"quiet run {run}/{self.args.quiet_repeat}: " + ", ".join(
                f"{name} {r[-1]['cpu_s']:.2f} s" for name, r in runs.items()))
        figures = {}
        for name, results in runs.items():
            # A run in which processes of the tree ended measured less than the pages' work.
            whole = [r["cpu_s"] for r in results if not r["ended"] and "exited" not in r]
            figures[name] = {"cpu_s": statistics.median(whole) if whole else None, "runs": whole,
                             "broken_runs": len(results) - len(whole), "details": results}
            self.note(f"quiet {name}: CPU time over {self.args.quiet_seconds:g} s of five hidden ticking pages: "
                      + "; ".join(f"{r['cpu_s']:.2f} s (" + ", ".join(f"{k} {v:.2f}" for k, v in
                                                                     sorted(r["by_kind"].items(), key=lambda kv: -kv[1]))
                                  + ")" + (f", {r['ended']} processes ended" if r["ended"] else "") for r in results)
                      + "; visibility: " + ", ".join(sorted({v or "none" for r in results
                                                             for v in r["visibility"].values()})))
        self.bench.figures["quiet"] = figures


# ---------------------------------------------------------------- the report


def rows(figures, args, row):
    """The parts' rows of the desktop benchmark's table, through its row(figure, wrenlight,
    floor, ratio, goal, met)."""
    if "first_page" in figures:
        f = figures["first_page"]
        wl, fl = f["wrenlight"]["painted_s"], f["floor"]["painted_s"]
        r = wl / fl if wl and fl else None
        row(f"first page, menu \"clicked\" {args.first_page_after:g} s after exec → page painted "
            f"(median of {args.first_page_repeat})",
            spread(f["wrenlight"]["painted_runs"], ms), spread(f["floor"]["painted_runs"], ms) + " (floor_webkit)",
            "—" if r is None else f"{r:.2f}×", f"≤ {GOAL_FIRST_PAGE}×", None if r is None else r <= GOAL_FIRST_PAGE)
        row("  of it until the page was asked for", spread(f["wrenlight"]["asked_runs"], ms),
            spread(f["floor"]["asked_runs"], ms), "", "", None)
    if "quiet" in figures:
        q = figures["quiet"]
        wl, fl = q["wrenlight"]["cpu_s"], q["floor"]["cpu_s"]
        r = wl / fl if wl is not None and fl else None
        hidden = all(v == "hidden" for r_ in q["wrenlight"]["details"] for v in r_["visibility"].values())
        row(f"CPU time of the tree, 5 hidden pages with a 10 ms timer, {args.quiet_seconds:g} s "
            f"(median of {args.quiet_repeat}"
            + "".join(f"; {q[n]['broken_runs']} of {n}'s left out: processes ended" for n in ("wrenlight", "floor")
                      if q[n].get("broken_runs")) + ")",
            spread(q["wrenlight"]["runs"], lambda s: f"{s:.2f} s"), spread(q["floor"]["runs"], lambda s: f"{s:.2f} s"),
            "—" if r is None else f"{r:.2f}×", f"≤ {GOAL_QUIET}×", None if r is None else r <= GOAL_QUIET)
        row("  the pages' document.visibilityState", "hidden" if hidden else "not all hidden",
            "hidden" if all(v == "hidden" for r_ in q["floor"]["details"] for v in r_["visibility"].values())
            else "not all hidden", "", "hidden", hidden)
