"""Prints what a screen reader announces as the keyboard moves on the test desktop: one line
for each accessible of any program that gains the focus, until "quit" on stdin.

    accessibility_focus.py

Run with the desktop's environment (a DriverProcess): it listens on the accessibility bus
of that session over AT-SPI. Prints "READY" once it listens, then for each focus
"FOCUS {json}" with "name", "role", "parent_role", "selected" (a menu's entry that has the
focus is its selected one; the menu itself, which gets the focus too, is not) and "pid".
"""

import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)


def on_focus(event):
    if not event.detail1:
        return  # the focus leaving
    try:
        source = event.source
        parent = source.get_parent()
        entry = {"name": source.get_name() or "", "role": source.get_role_name(),
                 "parent_role": parent.get_role_name() if parent is not None else "",
                 "selected": source.get_state_set().contains(Atspi.StateType.SELECTED),
                 "pid": source.get_process_id()}
    except GLib.Error:
        return  # gone while it was read
    print("FOCUS " + json.dumps(entry), flush=True)


def on_input(channel, condition, loop):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        loop.quit()
        return False
    print(f"ERROR unknown command {line.strip()!r}", flush=True)
    return True


def main():
    loop = GLib.MainLoop()
    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input, loop)
    print("READY", flush=True)
    loop.run()
    listener.deregister("object:state-changed:focused")


if __name__ == "__main__":
    main()
