#!/usr/bin/python3
"""Rewrites the bookmarks file under a running program while the panel restarts, again and again.

Each round starts the program on the test desktop with many bookmarks that have tray icons of
their own, rewrites the bookmarks file several times a moment apart (each time flipping every
bookmark's tray icon flag, as a sync tool bringing in another computer's file would), restarts
the panel in the middle of it, and then checks that the program is still there, that its main
item comes back to the new panel, and that Quit ends it with exit status 0. Meant for the
sanitizer build (`-DWRENLIGHT_SANITIZE=ON`): AddressSanitizer's reports are written next to the
program's log and count as a failure.

    tests/e2e/stress_icon_flags.py [--build-dir DIR] [--rounds N] [--icons N] [--env-file FILE]

Without --env-file a desktop is brought up for the run and taken down after it. Exits 1 when a
round failed; the log folder it prints holds what each round left.
"""

import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import wl_e2e  # noqa: E402
from gi.repository import GLib  # noqa: E402

SYMBOLS = ["star", "globe", "heart", "bell", "house", "bookmark"]


def log(message):
    print(f"stress: {message}", file=sys.stderr, flush=True)


def records(count, flagged, url):
    return {"bookmarks": [
        {"id": f"icon-{n}", "title": f"Icon {n}", "url": f"{url}?n={n}", "isPinned": n % 3 == 0,
         "isAddedToMenuBar": flagged if n % 2 == 0 else not flagged, "createdAt": 788918400.0 + n,
         "sfSymbolName": SYMBOLS[n % len(SYMBOLS)], "shouldReloadOnOpen": False, "isAlwaysOnTop": False,
         "prefersDetached": False, "openInSystemBrowser": False}
        for n in range(count)]}


def write_atomically(path, document):
    temporary = f"{path}.stress-{os.getpid()}"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(document, f)
        f.flush()
        os.fsync(f.fileno())
    os.replace(temporary, path)


def sanitizer_reports(folder):
    return sorted(glob.glob(os.path.join(folder, "asan.*")))


def run_round(desktop, executable, number, args):
    folder = tempfile.mkdtemp(prefix=f"wl-stress-{number}-")
    data = os.path.join(folder, "data", "Wrenlight")
    os.makedirs(data)
    bookmarks = os.path.join(data, "bookmarks.json")
    url = desktop.url("/page.html")
    write_atomically(bookmarks, records(args.icons, True, url))
    name = f"wrenlight-stress-{os.getpid()}-{number}"
    reports = os.path.join(desktop.env["WL_E2E_LOGS"], name)
    os.makedirs(reports, exist_ok=True)
    env = {"XDG_DATA_HOME": os.path.join(folder, "data"), "XDG_CONFIG_HOME": os.path.join(folder, "config"),
           "XDG_CACHE_HOME": os.path.join(folder, "cache"),
           # GTK and GLib keep much until the process ends; leaks are not what is looked for.
           "ASAN_OPTIONS": f"detect_leaks=0:abort_on_error=0:log_path={reports}/asan",
           "UBSAN_OPTIONS": f"print_stacktrace=1:log_path={reports}/asan"}
    proc = desktop.spawn([executable], name=name, env=env)
    failure = None
    try:
        item = desktop.wait_for_item("wrenlight", timeout=120)
        # Some of the icons are on the panel by now, others still on their way.
        time.sleep(args.settle)
        flagged = True
        for rewrite in range(args.rewrites):
            flagged = not flagged
            write_atomically(bookmarks, records(args.icons, flagged, url))
            if rewrite == args.rewrites // 2:
                desktop.restart_panel()
            else:
                time.sleep(args.interval)
            if proc.poll() is not None:
                break
        time.sleep(args.settle)
        if proc.poll() is not None:
            failure = f"the program ended with {proc.returncode} during the rewrites"
        else:
            item = desktop.wait_for_item("wrenlight", timeout=120)
            try:
                item.menu().click("Quit")
            except GLib.Error:
                pass  # The answer may never come from a program that quits.
            try:
                code = proc.wait(120)
                if code != 0:
                    failure = f"Quit ended the program with {code}"
            except subprocess.TimeoutExpired:
                failure = "the program did not end within 120 s of Quit"
    except Exception as e:  # noqa: BLE001 - a round that cannot be driven is a failed round
        failure = f"{type(e).__name__}: {e}"
    finally:
        desktop.stop(proc)
        shutil.rmtree(folder, ignore_errors=True)
    if found := sanitizer_reports(reports):
        failure = (failure + "; " if failure else "") + f"sanitizer reports: {', '.join(found)}"
    return failure


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build-dir", default=os.path.join(SOURCE_ROOT, "build-asan-desktop"),
                    help="build folder with app/wrenlight (default: build-asan-desktop)")
    ap.add_argument("--env-file", help="a desktop already up (desktop.sh up); else one is brought up")
    ap.add_argument("--rounds", type=int, default=4)
    ap.add_argument("--icons", type=int, default=200, help="bookmarks, half of them with tray icons")
    ap.add_argument("--rewrites", type=int, default=6, help="rewrites of the file in a round")
    ap.add_argument("--interval", type=float, default=0.3, help="seconds between rewrites")
    ap.add_argument("--settle", type=float, default=5.0, help="seconds before the rewrites and after them")
    args = ap.parse_args()
    executable = os.path.join(os.path.abspath(args.build_dir), "app", "wrenlight")
    if not os.access(executable, os.X_OK):
        ap.error(f"{executable} is not built")

    failures = 0
    with wl_e2e.desktop_for(args.env_file, log) as desktop:
        for number in range(1, args.rounds + 1):
            started = time.monotonic()
            failure = run_round(desktop, executable, number, args)
            log(f"round {number}: {failure or 'held'} ({time.monotonic() - started:.0f} s)")
            failures += failure is not None
        log(f"logs: {desktop.env['WL_E2E_LOGS']}")
    log(f"{args.rounds - failures} of {args.rounds} rounds held")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
