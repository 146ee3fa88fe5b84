#!/usr/bin/python3
"""A stand-in desktop notification service (org.freedesktop.Notifications) on the
test desktop's session bus, which has none of its own.

It answers Notify like a real server (with a fresh id) and prints each call as
"NOTIFY <json>" on stdout, the json holding id, app_name, app_icon, summary, body,
actions and hints, so a test sees what the program told the user. A
CloseNotification prints "CLOSED <id>" and is answered with NotificationClosed
(reason 3), as servers do. The commands "invoke <id> <action>" (a click on the
notification is its "default" action: ActionInvoked, then NotificationClosed
with reason 2, as a server that does not keep it does) and "dismiss <id>"
(NotificationClosed, reason 2) play the user. It prints "READY" once it owns
the name and ends on "quit" (or end of input), the protocol of
wl_e2e.DriverProcess.
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg name="capabilities" type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg name="name" type="s" direction="out"/><arg name="vendor" type="s" direction="out"/>
      <arg name="version" type="s" direction="out"/><arg name="spec_version" type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg name="id" type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg name="id" type="u"/><arg name="reason" type="u"/></signal>
    <signal name="ActionInvoked"><arg name="id" type="u"/><arg name="action_key" type="s"/></signal>
  </interface>
</node>
"""


def emit(line):
    print(line, flush=True)


def main():
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    counter = [0]
    bus = []

    def signal(name, signature, values):
        bus[0].emit_signal(None, PATH, NAME, name, GLib.Variant(signature, values))

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "Notify":
            app_name, _replaces, icon, summary, body, actions, hints, _timeout = params.unpack()
            counter[0] += 1
            # Pictures are long; what they are is enough to see.
            shown = {k: (f"{v.get_type_string()} {len(v[6])} bytes" if k == "image-data" else str(v))
                     for k, v in hints.items()}
            emit("NOTIFY " + json.dumps({"id": counter[0], "app_name": app_name, "app_icon": icon,
                                         "summary": summary, "body": body, "actions": actions,
                                         "hints": shown}))
            invocation.return_value(GLib.Variant("(u)", (counter[0],)))
        elif method == "CloseNotification":
            (number,) = params.unpack()
            emit(f"CLOSED {number}")
            invocation.return_value(None)
            signal("NotificationClosed", "(uu)", (number, 3))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("standin", "wrenlight-e2e", "1", "1.2")))
        else:
            invocation.return_value(None)

    def on_bus(connection, name):
        bus.append(connection)
        connection.register_object(PATH, node.interfaces[0], on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus,
                     lambda c, n: emit("READY"), lambda c, n: (emit("LOST"), loop.quit()))

    def on_input(channel, condition):
        line = sys.stdin.readline()
        words = line.split()
        if not words or words[0] == "quit":
            emit("OK quit")
            loop.quit()
            return False
        if words[0] == "invoke" and len(words) == 3:
            signal("ActionInvoked", "(us)", (int(words[1]), words[2]))
            signal("NotificationClosed", "(uu)", (int(words[1]), 2))
            emit("OK invoke")
        elif words[0] == "dismiss" and len(words) == 2:
            signal("NotificationClosed", "(uu)", (int(words[1]), 2))
            emit("OK dismiss")
        else:
            emit(f"ERROR unknown command {line.strip()}")
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
