#!/usr/bin/python3
"""A bare WebKitGTK view for checking the fixture pages on the test desktop.

It is not our program: it only shows that the media fixtures really play in
this engine on this desktop (no sound server, no GPU), so that a test of our
program that finds media not playing points at the program, not the fixture.

Usage: webview_probe.py URL [--allow-sound]; SIGTERM ends it.
"""

import argparse
import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("url")
    ap.add_argument("--allow-sound", action="store_true", help="let media with sound start by themselves")
    args = ap.parse_args()

    policy = WebKit2.AutoplayPolicy.ALLOW if args.allow_sound else WebKit2.AutoplayPolicy.ALLOW_WITHOUT_SOUND
    view = WebKit2.WebView(website_policies=WebKit2.WebsitePolicies(autoplay=policy))
    window = Gtk.Window(title="webview-probe")
    window.set_default_size(800, 600)
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    view.connect("load-changed",
                 lambda v, event: print("loaded", flush=True) if event == WebKit2.LoadEvent.FINISHED else None)
    window.show_all()
    view.load_uri(args.url)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: Gtk.main_quit() or False)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
