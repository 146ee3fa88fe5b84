#!/usr/bin/python3
"""A stand-in StatusNotifierWatcher, for a tray host that is not xfce4-panel.

It owns org.kde.StatusNotifierWatcher on the session bus and says a host is registered, but
reads nothing of the items. It holds its answers to RegisterStatusNotifierItem until --hold
items have asked (then it answers them all), so a program that waits for one item's answer
before registering the next never gets that far.

Each line on stdout is one event, flushed at once:
  READY                        the name is owned
  REGISTER <n> <sender> <path>   the n-th request arrived
  ANSWERED <n>                 the n requests held were answered

Usage: standin_watcher.py [--hold N]; SIGTERM ends it.
"""

import argparse
import signal
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  </interface>
</node>
"""


def say(line):
    print(line, flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--hold", type=int, default=1, help="answer once this many items have asked")
    args = ap.parse_args()
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()
    held, items = [], []

    def call(conn, sender, path, iface, method, params, invocation):
        if method != "RegisterStatusNotifierItem":
            invocation.return_value(None)
            return
        (service,) = params.unpack()
        address = sender + service if service.startswith("/") else service
        items.append(address)
        say(f"REGISTER {len(items)} {sender} {service}")
        held.append((invocation, address))
        if len(held) >= args.hold:
            for waiting, registered in held:
                waiting.return_value(None)
                conn.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                                 GLib.Variant("(s)", (registered,)))
            say(f"ANSWERED {len(held)}")
            held.clear()

    def get(conn, sender, path, iface, prop):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}.get(prop)

    bus.register_object("/StatusNotifierWatcher", info, call, get, None)
    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, lambda *a: say("READY"),
                                   lambda *a: (say("LOST"), loop.quit()))
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: (loop.quit(), False)[1])
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
