#!/usr/bin/python3
"""A stand-in tray item for proving the test desktop works.

It behaves the way our program's items do on the bus: one session-bus
connection, an org.kde.StatusNotifierItem at an object path, a small
com.canonical.dbusmenu menu on the same connection, registration with the
watcher by object path, and a fresh registration whenever a watcher (re)appears
on the bus. Every call it receives is appended as one JSON line to the events
file, so a test can see what the tray host did.

With --xembed-fallback it also does what our program does where no watcher
runs: it shows an XEmbed tray icon (GtkStatusIcon) instead, and hides it again
when a watcher appears.

Usage: standin_sni.py --events FILE [--id standin] [--icon-name NAME]
                      [--pixmap-color RRGGBB] [--item-is-menu] [--no-menu]
                      [--xembed-fallback]
It prints "ready" on stdout once its objects are exported; SIGTERM ends it.
"""

import argparse
import json
import os
import signal
import sys
import time

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
# The interfaces exactly as the program serves them.
INTERFACES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "dbus")


def interface_info(name):
    with open(os.path.join(INTERFACES, f"{name}.xml"), encoding="utf-8") as f:
        return Gio.DBusNodeInfo.new_for_xml(f.read()).interfaces[0]





def menu_items():
    """id -> (properties, child ids). Covers each property kind a test parses."""
    s = lambda v: GLib.Variant("s", v)  # noqa: E731
    i = lambda v: GLib.Variant("i", v)  # noqa: E731
    b = lambda v: GLib.Variant("b", v)  # noqa: E731
    return {
        0: ({"children-display": s("submenu")}, [1, 2, 3, 4, 5]),
        1: ({"label": s("Say _Hello"), "shortcut": GLib.Variant("aas", [["Control", "h"]])}, []),
        2: ({"type": s("separator")}, []),
        3: ({"label": s("Checked"), "toggle-type": s("checkmark"), "toggle-state": i(1)}, []),
        4: ({"label": s("Disabled"), "enabled": b(False)}, []),
        5: ({"label": s("More"), "children-display": s("submenu")}, [6]),
        6: ({"label": s("Inner")}, []),
    }


def solid_pixmap(rgb, sizes=(16, 22, 32)):
    r, g, b = (int(rgb[k:k + 2], 16) for k in (0, 2, 4))
    # ARGB32 in network byte order, one opaque colour.
    return [(n, n, bytes([0xFF, r, g, b]) * (n * n)) for n in sizes]


class StandIn:
    def __init__(self, args):
        self.args = args
        self.path = args.path
        self.menu_path = args.path + "/Menu"
        self.items = menu_items()
        self.revision = 1
        self.events = open(args.events, "a", buffering=1, encoding="utf-8")
        self.conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.loop = GLib.MainLoop()
        self.ids = []
        self.status_icon = None
        if args.xembed_fallback:
            gi.require_version("Gtk", "3.0")
            from gi.repository import Gtk

            Gtk.init([])
            self.Gtk = Gtk
        item_info = interface_info("org.kde.StatusNotifierItem")
        menu_info = interface_info("com.canonical.dbusmenu")
        self.ids.append(self.conn.register_object(self.path, item_info, self.on_item_call, self.on_item_get, None))
        self.ids.append(self.conn.register_object(self.menu_path, menu_info, self.on_menu_call, self.on_menu_get, None))
        self.watch = Gio.bus_watch_name_on_connection(
            self.conn, WATCHER, Gio.BusNameWatcherFlags.NONE, self.on_watcher_appeared, self.on_watcher_vanished)
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, self.quit)
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, self.quit)

    def record(self, event, **fields):
        fields.update(event=event, time=time.time())
        self.events.write(json.dumps(fields) + "\n")

    def quit(self):
        self.loop.quit()
        return GLib.SOURCE_REMOVE

    # --- registration; a watcher that comes back (a restarted panel) forgets
    # every item, so each appearance is answered with a new registration.

    def on_watcher_appeared(self, conn, name, owner):
        if self.status_icon is not None:
            self.status_icon.set_visible(False)
            self.record("xembed-hidden")
        def done(conn, result):
            try:
                conn.call_finish(result)
                self.record("registered", watcher=owner, unique_name=conn.get_unique_name())
            except GLib.Error as e:
                self.record("register-failed", watcher=owner, error=e.message)

        conn.call(WATCHER, "/StatusNotifierWatcher", WATCHER, "RegisterStatusNotifierItem",
                  GLib.Variant("(s)", (self.path,)), None, Gio.DBusCallFlags.NONE, 5000, None, done)

    def on_watcher_vanished(self, conn, name):
        self.record("watcher-vanished")
        if self.args.xembed_fallback:
            self.show_status_icon()

    # --- the XEmbed fallback

    def show_status_icon(self):
        if self.status_icon is None:
            icon = self.Gtk.StatusIcon.new_from_icon_name(self.args.icon_name or "dialog-information")
            icon.set_title(self.args.title)
            icon.connect("notify::embedded", self.on_embedded)
            icon.connect("size-changed", self.on_size_changed)
            icon.connect("activate", lambda i: self.record("xembed-activate"))
            icon.connect("popup-menu", lambda i, button, t: self.record("xembed-popup-menu", button=button))
            self.status_icon = icon
        self.status_icon.set_visible(True)
        self.record("xembed-shown")

    @staticmethod
    def icon_geometry(icon):
        ok, screen, area, orientation = icon.get_geometry()
        return [area.x, area.y, area.width, area.height] if ok else None

    def on_embedded(self, icon, _param):
        self.record("xembed-embedded" if icon.is_embedded() else "xembed-unembedded", geometry=self.icon_geometry(icon))

    def on_size_changed(self, icon, size):
        # The tray sizes the icon after embedding it; only then is the
        # geometry worth clicking at.
        GLib.idle_add(lambda: self.record("xembed-geometry", size=size, geometry=self.icon_geometry(icon)))
        return False

    # --- org.kde.StatusNotifierItem

    def item_props(self):
        a = self.args
        pixmap = solid_pixmap(a.pixmap_color) if a.pixmap_color else []
        return {
            "Category": GLib.Variant("s", "ApplicationStatus"),
            "Id": GLib.Variant("s", a.id),
            "Title": GLib.Variant("s", a.title),
            "Status": GLib.Variant("s", "Active"),
            "WindowId": GLib.Variant("i", 0),
            "IconThemePath": GLib.Variant("s", ""),
            "IconName": GLib.Variant("s", a.icon_name),
            "IconPixmap": GLib.Variant("a(iiay)", pixmap),
            "OverlayIconName": GLib.Variant("s", ""),
            "OverlayIconPixmap": GLib.Variant("a(iiay)", []),
            "AttentionIconName": GLib.Variant("s", ""),
            "AttentionIconPixmap": GLib.Variant("a(iiay)", []),
            "AttentionMovieName": GLib.Variant("s", ""),
            "ToolTip": GLib.Variant("(sa(iiay)ss)", ("", [], a.title, "A stand-in tray item")),
            "ItemIsMenu": GLib.Variant("b", a.item_is_menu),
            "Menu": GLib.Variant("o", "/" if a.no_menu else self.menu_path),
        }

    def on_item_get(self, conn, sender, path, interface, prop):
        return self.item_props()[prop]

    def on_item_call(self, conn, sender, path, interface, method, params, invocation):
        self.record("item-call", method=method, args=list(params.unpack()), sender=sender)
        invocation.return_value(None)

    # --- com.canonical.dbusmenu

    def on_menu_get(self, conn, sender, path, interface, prop):
        return {
            "Version": GLib.Variant("u", 3),
            "TextDirection": GLib.Variant("s", "ltr"),
            "Status": GLib.Variant("s", "normal"),
            "IconThemePath": GLib.Variant("as", []),
        }[prop]

    def props_of(self, item_id, names=()):
        props = self.items[item_id][0]
        return {k: v for k, v in props.items() if not names or k in names}

    def layout(self, item_id, depth, names):
        children = []
        if depth != 0:
            for child in self.items[item_id][1]:
                node = self.layout(child, depth - 1 if depth > 0 else -1, names)
                children.append(GLib.Variant("(ia{sv}av)", node))
        return (item_id, self.props_of(item_id, names), children)

    def on_menu_call(self, conn, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if method == "GetLayout":
            parent, depth, names = args
            self.record("menu-call", method=method, args=[parent, depth, list(names)])
            if parent not in self.items:
                invocation.return_dbus_error("com.canonical.dbusmenu.Error.UnknownId", f"no item {parent}")
                return
            invocation.return_value(
                GLib.Variant("(u(ia{sv}av))", (self.revision, self.layout(parent, depth, names))))
        elif method == "GetGroupProperties":
            ids, names = args
            self.record("menu-call", method=method, args=[list(ids), list(names)])
            ids = ids or list(self.items)
            out = [(k, self.props_of(k, names)) for k in ids if k in self.items]
            invocation.return_value(GLib.Variant("(a(ia{sv}))", (out,)))
        elif method == "GetProperty":
            item_id, name = args
            self.record("menu-call", method=method, args=[item_id, name])
            props = self.items.get(item_id, ({}, []))[0]
            if name not in props:
                invocation.return_dbus_error("com.canonical.dbusmenu.Error.UnknownProperty", name)
                return
            invocation.return_value(GLib.Variant("(v)", (props[name],)))
        elif method == "Event":
            item_id, event_id, data, timestamp = args
            self.record("menu-event", id=item_id, event_id=event_id, timestamp=timestamp, sender=sender)
            self.handle_event(item_id, event_id)
            invocation.return_value(None)
        elif method == "EventGroup":
            events = args[0]
            errors = []
            for item_id, event_id, data, timestamp in events:
                self.record("menu-event", id=item_id, event_id=event_id, timestamp=timestamp, sender=sender)
                if item_id in self.items:
                    self.handle_event(item_id, event_id)
                else:
                    errors.append(item_id)
            invocation.return_value(GLib.Variant("(ai)", (errors,)))
        elif method == "AboutToShow":
            self.record("menu-call", method=method, args=[args[0]])
            invocation.return_value(GLib.Variant("(b)", (False,)))
        elif method == "AboutToShowGroup":
            self.record("menu-call", method=method, args=[list(args[0])])
            invocation.return_value(GLib.Variant("(aiai)", ([], [])))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def handle_event(self, item_id, event_id):
        props = self.items.get(item_id, ({}, []))[0]
        if event_id == "clicked" and props.get("toggle-type", GLib.Variant("s", "")).unpack() == "checkmark":
            state = 1 - props["toggle-state"].unpack()
            props["toggle-state"] = GLib.Variant("i", state)
            self.revision += 1
            self.conn.emit_signal(None, self.menu_path, "com.canonical.dbusmenu", "ItemsPropertiesUpdated",
                                  GLib.Variant("(a(ia{sv})a(ias))", ([(item_id, {"toggle-state": props["toggle-state"]})], [])))

    def run(self):
        print("ready", flush=True)
        self.record("ready", pid=os.getpid(), unique_name=self.conn.get_unique_name())
        self.loop.run()
        Gio.bus_unwatch_name(self.watch)
        for reg in self.ids:
            self.conn.unregister_object(reg)
        self.conn.flush_sync(None)
        self.record("exit")
        self.events.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--events", required=True, help="append one JSON line per call received")
    ap.add_argument("--id", default="standin")
    ap.add_argument("--title", default="Stand-in")
    ap.add_argument("--icon-name", default="dialog-information")
    ap.add_argument("--pixmap-color", default="", help="also serve a solid IconPixmap of this RRGGBB colour")
    ap.add_argument("--item-is-menu", action="store_true")
    ap.add_argument("--no-menu", action="store_true", help='export Menu as "/", as an item without one does')
    ap.add_argument("--xembed-fallback", action="store_true", help="a GtkStatusIcon while no watcher is on the bus")
    ap.add_argument("--path", default="/StatusNotifierItem")
    StandIn(ap.parse_args()).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
