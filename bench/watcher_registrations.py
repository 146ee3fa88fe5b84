"""The items a StatusNotifierWatcher announces, with the moment each announcement arrived.

Shared by the desktop benchmarks, which time how soon a started program's items register.
"""

import time

import wl_e2e
from gi.repository import Gio, GLib


class Registrations:
    """Every item the watcher announces from the moment this is made, as (monotonic time, address)."""

    def __init__(self, bus):
        self.bus = bus
        self.seen = []
        self.subscription = bus.signal_subscribe(
            wl_e2e.WATCHER, wl_e2e.WATCHER, "StatusNotifierItemRegistered", wl_e2e.WATCHER_PATH, None,
            Gio.DBusSignalFlags.NONE, lambda *args: self.seen.append((time.monotonic(), args[5].unpack()[0])))
        # The match rule goes to the bus without waiting; a call answered after it means the bus has it.
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", None,
                      None, Gio.DBusCallFlags.NONE, 5000, None)

    def wait(self, done, proc, timeout):
        """Runs the main context (where the signals are delivered) until done(seen) is true; False
        when the time-out passed first. Raises when proc ends before that."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        # The iteration below blocks until a signal comes or this timer fires.
        tick = GLib.timeout_add(20, lambda: True)
        try:
            while not done(self.seen):
                if proc.poll() is not None:
                    raise RuntimeError(f"{proc.args[0]} exited with {proc.returncode} before its items registered")
                if time.monotonic() > deadline:
                    return False
                context.iteration(True)
            return True
        finally:
            GLib.source_remove(tick)

    def close(self):
        self.bus.signal_unsubscribe(self.subscription)
