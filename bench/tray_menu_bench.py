#!/usr/bin/python3
"""How the tray's start-up and its menu requests grow with the number of pinned bookmarks.

The program itself is started on the end-to-end test desktop (tests/e2e/desktop.sh: Xvfb,
a session bus of its own, xfce4-panel as tray host and watcher), each time with a
bookmarks file of N records, all of them pinned, in a temporary XDG_DATA_HOME. Two things
are timed per N:

  start   from starting the process until the watcher announces its tray item
          (StatusNotifierItemRegistered), which is when the icon can show;
  layout  one GetLayout(0, -1, []) of com.canonical.dbusmenu over the bus, the request a
          host makes to show the menu (the median of --layouts requests), from the call to
          the reply decoded here, so it includes the bus and this client's own decoding.

Each figure is also given per pinned record and as a multiple of that cost at the first N,
since the goal is a cost per record that stays flat as N grows.

Before that, the same desktop runs the in-process benchmarks of the tray menu
(bench/wrenlight_tray_bench, Google Benchmark), whose GTK menus need a display, and one sync
of 50 flagged bookmarks' tray icons on the headless platform and on the desktop backend
(bench/wrenlight_icon_sync_bench), whose items need the panel's watcher.

    bench/tray_menu_bench.py [--build DIR] [--sizes 1000,10000,100000] [--timeout S]
                             [--no-in-process]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(HERE)
E2E = os.path.join(SOURCE_ROOT, "tests", "e2e")
sys.path.insert(0, E2E)
sys.path.insert(0, HERE)

import wl_e2e  # noqa: E402
from watcher_registrations import Registrations  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402


def write_bookmarks(data_home, count):
    """A bookmarks file of `count` pinned records, as the program writes them."""
    folder = os.path.join(data_home, "Wrenlight")
    os.makedirs(folder)
    records = [{"id": f"00000000-0000-4000-8000-{i:012X}", "title": f"Pinned bookmark {i}",
                "url": f"https://example.com/pages/{i}", "isPinned": True, "isAddedToMenuBar": False,
                "shouldReloadOnOpen": False, "isAlwaysOnTop": True, "prefersDetached": False,
                "openInSystemBrowser": False, "createdAt": 788918400.0 + i} for i in range(count)]
    with open(os.path.join(folder, "bookmarks.json"), "w", encoding="utf-8") as f:
        json.dump({"bookmarks": records}, f, separators=(",", ":"))


def time_layout(menu):
    start = time.monotonic()
    reply = menu.bus.call_sync(menu.name, menu.path, wl_e2e.MENU_IFACE, "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])), GLib.VariantType("(u(ia{sv}av))"),
                               Gio.DBusCallFlags.NO_AUTO_START, 600_000, None)
    elapsed = time.monotonic() - start
    return elapsed, reply


def quit_program(desktop, proc, menu, reply):
    """Chooses "Quit" in the menu as a host would, or stops the process when that fails."""
    _, (_, _, children) = reply.unpack()
    quit_id = next((c[0] for c in children if c[1].get("label") == "Quit"), None)
    if quit_id is not None:
        try:
            menu.event(quit_id, "clicked")
        except GLib.Error:
            pass  # The process may be gone before the answer comes back.
        try:
            proc.wait(60)
            return
        except subprocess.TimeoutExpired:
            pass
    desktop.stop(proc)


def measure(desktop, program, count, layouts, timeout):
    # A fresh panel each time: the panel builds the menu of the run before as a menu of its
    # own, which for a large one keeps it busy (and its watcher slow to answer) for a while.
    desktop.restart_panel()
    with tempfile.TemporaryDirectory(prefix="wl-tray-bench-") as folder:
        homes = {name: os.path.join(folder, name) for name in ("data", "config", "cache")}
        for path in homes.values():
            os.makedirs(path)
        write_bookmarks(homes["data"], count)
        watch = Registrations(desktop.bus)
        try:
            start = time.monotonic()
            proc = desktop.spawn([program], name=f"wrenlight-bench-{count}",
                                 env={"XDG_DATA_HOME": homes["data"], "XDG_CONFIG_HOME": homes["config"],
                                      "XDG_CACHE_HOME": homes["cache"]})
            registered = watch.seen[0] if watch.wait(lambda seen: seen, proc, timeout) else None
        finally:
            watch.close()
        if registered is None:
            desktop.stop(proc)
            return {"count": count, "start": None, "layout": None, "timeout": timeout}
        started = registered[0] - start
        item = wl_e2e.SniItem(desktop.bus, registered[1])
        menu = item.menu()
        times = []
        reply = None
        for _ in range(layouts):
            elapsed, reply = time_layout(menu)
            times.append(elapsed)
        size = reply.get_size()
        quit_program(desktop, proc, menu, reply)
        return {"count": count, "start": started, "layout": statistics.median(times),
                "layout_min": min(times), "reply_bytes": size}


def report(results):
    """One table: each time, per record, and as a multiple of the first size's per-record cost.
    Start-up also has a cost of its own that no record adds (the process, GTK, the bus), so
    it is given per record added since the size before, too."""
    shown = [r for r in results if r["start"] is not None]
    base = shown[0] if shown else None
    print()
    print(f"| pinned records | start to tray item (s) | µs per record | × at {base['count'] if base else '-'} "
          "| µs per record added | GetLayout (s) | µs per record | × at first | reply (MB) |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    before = None
    for r in results:
        if r["start"] is None:
            print(f"| {r['count']:,} | did not start in {r.get('timeout', '?')} s | | | | | | | |")
            continue
        start_per = r["start"] / r["count"] * 1e6
        layout_per = r["layout"] / r["count"] * 1e6
        start_ratio = start_per / (base["start"] / base["count"] * 1e6)
        layout_ratio = layout_per / (base["layout"] / base["count"] * 1e6)
        added = ""
        if before is not None:
            added = f"{(r['start'] - before['start']) / (r['count'] - before['count']) * 1e6:.1f}"
        print(f"| {r['count']:,} | {r['start']:.3f} | {start_per:.1f} | {start_ratio:.2f}× | {added} | "
              f"{r['layout']:.3f} | {layout_per:.1f} | {layout_ratio:.2f}× | {r['reply_bytes'] / 1e6:.1f} |")
        before = r


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(SOURCE_ROOT, "build-bench"),
                    help="the build folder holding app/wrenlight")
    ap.add_argument("--sizes", default="1000,10000,100000", help="numbers of pinned records, comma-separated")
    ap.add_argument("--layouts", type=int, default=5, help="GetLayout requests per size")
    ap.add_argument("--timeout", type=float, default=600, help="seconds to wait for the item per size")
    ap.add_argument("--no-in-process", action="store_true", help="leave out the in-process benchmarks")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "app", "wrenlight")
    in_process = [os.path.join(build, "bench", name) for name in ("wrenlight_tray_bench", "wrenlight_icon_sync_bench")]
    for needed in [program] + ([] if args.no_in_process else in_process):
        if not os.access(needed, os.X_OK):
            sys.exit(f"{needed} is not built")

    desktop_sh = os.path.join(E2E, "desktop.sh")
    up = subprocess.run([desktop_sh, "up", "--no-fixture"], stdout=subprocess.PIPE, text=True, check=True,
                        timeout=180)
    env_file = up.stdout.strip().splitlines()[-1]
    desktop = wl_e2e.Desktop.from_env_file(env_file)
    results = []
    try:
        if not args.no_in_process:
            for bench in in_process:
                subprocess.run([bench], env=desktop.child_env(), check=True)
        for count in (int(s) for s in args.sizes.split(",")):
            result = measure(desktop, program, count, args.layouts, args.timeout)
            results.append(result)
            print(f"{count} pinned: {result}", flush=True)
    finally:
        desktop.close()
        subprocess.run([desktop_sh, "down", env_file], check=False, timeout=60)
    report(results)


if __name__ == "__main__":
    main()
