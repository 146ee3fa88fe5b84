"""Helpers for end-to-end tests on the private test desktop (see desktop.py).

A test gets a `Desktop` (from the env file `desktop.sh up` wrote) and drives it
the way a desktop would: D-Bus calls to tray items and their menus on the
desktop's own session bus, xdotool for pointer and keys, ImageMagick for
screenshots, urllib for the fixture server. Nothing here touches the caller's
own session: every process gets the desktop's environment, and the bus
connection is opened on the desktop's bus address.
"""

import contextlib
import json
import os
import queue
import re
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
from dataclasses import dataclass, field

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import desktop as _desktop  # noqa: E402

SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
DBUS_TIMEOUT_MS = 10000
PYTHON = "/usr/bin/python3"

read_env_file = _desktop.read_env_file


class WaitTimeout(AssertionError):
    pass


def wait_until(predicate, timeout=30.0, what="a condition", interval=0.1):
    """Polls `predicate` until it returns something truthy, and returns that."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = predicate()
        except (GLib.Error, OSError, subprocess.CalledProcessError) as e:
            last = e
        else:
            if last:
                return last
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout} s waiting for {what} (last: {last!r})")
        time.sleep(interval)


def artifacts_dir():
    """Where screenshots and logs go: $WL_E2E_ARTIFACTS, else a temporary folder.

    Never the source tree, which other people work in.
    """
    path = os.environ.get("WL_E2E_ARTIFACTS") or os.path.join(
        os.environ.get("TMPDIR", "/tmp"), f"wl-e2e-artifacts-{os.getuid()}")
    path = os.path.abspath(path)
    inside = os.path.relpath(path, SOURCE_ROOT)
    if not inside.startswith("..") and not inside.split(os.sep)[0].startswith("build"):
        raise RuntimeError(f"refusing to write test artifacts into the source tree: {path}")
    os.makedirs(path, exist_ok=True)
    return path


def strip_mnemonics(label):
    """"Save _As" -> "Save As", "a__b" -> "a_b", the way a menu shows a dbusmenu label."""
    return re.sub(r"_(_?)", lambda m: m.group(1), label)


# ---------------------------------------------------------------- geometry and images


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def center(self):
        return (self.x + self.width // 2, self.y + self.height // 2)

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height

    def inside(self, other):
        return (other.x <= self.x and other.y <= self.y and self.x + self.width <= other.x + other.width
                and self.y + self.height <= other.y + other.height)


class Image:
    """Raw RGB pixels of a screenshot, enough to find what changed or a colour."""

    def __init__(self, width, height, rgb, origin=(0, 0)):
        self.width, self.height, self.rgb, self.origin = width, height, rgb, origin

    @classmethod
    def from_png(cls, path, origin=(0, 0)):
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, stdout=subprocess.PIPE,
                              text=True).stdout.split()
        rgb = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        return cls(int(size[0]), int(size[1]), rgb, origin)

    def pixel(self, x, y):
        i = 3 * ((y - self.origin[1]) * self.width + (x - self.origin[0]))
        return tuple(self.rgb[i:i + 3])

    def _bbox(self, hit_rows):
        xs, ys = [], []
        for y, x0, x1 in hit_rows:
            ys.append(y)
            xs += [x0, x1]
        if not ys:
            return None
        ox, oy = self.origin
        return Rect(ox + min(xs), oy + min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def diff_bbox(self, other, threshold=24):
        """The rectangle (screen coordinates) in which two same-sized captures differ."""
        assert (self.width, self.height, self.origin) == (other.width, other.height, other.origin)
        stride = 3 * self.width
        hits = []
        for y in range(self.height):
            a = self.rgb[y * stride:(y + 1) * stride]
            b = other.rgb[y * stride:(y + 1) * stride]
            if a == b:
                continue
            cols = [x for x in range(self.width)
                    if max(abs(a[3 * x + k] - b[3 * x + k]) for k in range(3)) > threshold]
            if cols:
                hits.append((y, cols[0], cols[-1]))
        return self._bbox(hits)

    def diff_boxes(self, other, threshold=24, gap=4):
        """The rectangles (screen coordinates) of the separate things that differ between two
        same-sized captures, left to right: changed columns less than `gap` apart belong to one
        thing (a row of tray icons gives one rectangle per icon)."""
        assert (self.width, self.height, self.origin) == (other.width, other.height, other.origin)
        stride = 3 * self.width
        rows_of_column = {}
        for y in range(self.height):
            a = self.rgb[y * stride:(y + 1) * stride]
            b = other.rgb[y * stride:(y + 1) * stride]
            if a == b:
                continue
            for x in range(self.width):
                if max(abs(a[3 * x + k] - b[3 * x + k]) for k in range(3)) > threshold:
                    rows_of_column.setdefault(x, []).append(y)
        groups = []
        for x in sorted(rows_of_column):
            if groups and x - groups[-1][-1] < gap:
                groups[-1].append(x)
            else:
                groups.append([x])
        ox, oy = self.origin
        boxes = []
        for columns in groups:
            ys = [y for x in columns for y in rows_of_column[x]]
            boxes.append(Rect(ox + columns[0], oy + min(ys), columns[-1] - columns[0] + 1,
                              max(ys) - min(ys) + 1))
        return boxes

    def find_color(self, rgb, tolerance=8, min_pixels=4):
        """The bounding rectangle (screen coordinates) of pixels near the colour `rgb`."""
        if isinstance(rgb, str):
            rgb = tuple(int(rgb[k:k + 2], 16) for k in (0, 2, 4))
        stride = 3 * self.width
        hits, count = [], 0
        for y in range(self.height):
            row = self.rgb[y * stride:(y + 1) * stride]
            cols = [x for x in range(self.width)
                    if all(abs(row[3 * x + k] - rgb[k]) <= tolerance for k in range(3))]
            if cols:
                count += len(cols)
                hits.append((y, cols[0], cols[-1]))
        return self._bbox(hits) if count >= min_pixels else None


# ---------------------------------------------------------------- tray icons


def icon_pictures(item):
    """An SNI item's IconPixmap: [(width, height, [(a, r, g, b), ...])], largest first."""
    shown = []
    for width, height, data in item.get("IconPixmap") or []:
        data = bytes(data)
        assert len(data) == 4 * width * height, (width, height, len(data))
        shown.append((width, height, [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]))
    return sorted(shown, key=lambda p: p[0] * p[1], reverse=True)


def pixel_box(picture, keep):
    """(width, height) of the pixels of an icon_pictures() entry that `keep` takes, or None."""
    width, _, pixels = picture
    hits = [(i % width, i // width) for i, p in enumerate(pixels) if keep(p)]
    if not hits:
        return None
    xs, ys = [x for x, _ in hits], [y for _, y in hits]
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


# ---------------------------------------------------------------- dbusmenu


@dataclass
class MenuNode:
    """One dbusmenu entry with the properties' defaults filled in."""

    id: int
    props: dict
    children: list = field(default_factory=list)

    @property
    def type(self):
        return self.props.get("type", "standard")

    @property
    def is_separator(self):
        return self.type == "separator"

    @property
    def label(self):
        return self.props.get("label", "")

    @property
    def text(self):
        return strip_mnemonics(self.label)

    @property
    def enabled(self):
        return self.props.get("enabled", True)

    @property
    def visible(self):
        return self.props.get("visible", True)

    @property
    def toggle_type(self):
        return self.props.get("toggle-type", "")

    @property
    def toggle_state(self):
        return self.props.get("toggle-state", -1)

    @property
    def children_display(self):
        return self.props.get("children-display", "")

    @property
    def shortcut(self):
        return [list(keys) for keys in self.props.get("shortcut", [])]

    @property
    def icon_name(self):
        return self.props.get("icon-name", "")

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, text):
        """The first entry (depth first) whose shown text is `text`."""
        for node in self.walk():
            if node.text == text:
                return node
        raise KeyError(f"no menu entry {text!r} in {[n.text for n in self.walk()]}")

    def outline(self, indent=0):
        """A compact text form, handy in assertion messages."""
        flags = "".join(f for f, on in (("-", not self.enabled), ("h", not self.visible),
                                          ("x", self.toggle_state == 1)) if on)
        line = "  " * indent + ("----" if self.is_separator else self.text) + (f" [{flags}]" if flags else "")
        return "\n".join([line] + [c.outline(indent + 1) for c in self.children])


def _node_from_variant(value):
    item_id, props, children = value
    return MenuNode(item_id, dict(props), [_node_from_variant(c) for c in children])


class DbusMenu:
    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path

    def _call(self, method, args, reply_type):
        return self.bus.call_sync(self.name, self.path, MENU_IFACE, method, args,
                                  GLib.VariantType(reply_type) if reply_type else None,
                                  Gio.DBusCallFlags.NO_AUTO_START, DBUS_TIMEOUT_MS, None)

    def layout(self, parent=0, depth=-1, properties=()):
        """(revision, MenuNode tree) from GetLayout."""
        revision, root = self._call("GetLayout", GLib.Variant("(iias)", (parent, depth, list(properties))),
                                    "(u(ia{sv}av))").unpack()
        return revision, _node_from_variant(root)

    def root(self):
        return self.layout()[1]

    def event(self, item_id, event_id="clicked", data=None, timestamp=0):
        data = data if data is not None else GLib.Variant("i", 0)
        self._call("Event", GLib.Variant("(isvu)", (item_id, event_id, data, timestamp)), None)

    def click(self, text):
        """Sends "clicked" to the entry whose shown text is `text`; returns its id."""
        node = self.root().find(text)
        self.event(node.id, "clicked")
        return node.id

    def about_to_show(self, item_id=0):
        return self._call("AboutToShow", GLib.Variant("(i)", (item_id,)), "(b)").unpack()[0]

    def property(self, name):
        return _get_property(self.bus, self.name, self.path, MENU_IFACE, name)


# ---------------------------------------------------------------- StatusNotifierItem


def _get_property(bus, name, path, iface, prop):
    reply = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (iface, prop)),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NO_AUTO_START, DBUS_TIMEOUT_MS, None)
    return reply.unpack()[0]


class SniItem:
    """One item as the watcher lists it: "busname/object/path" (or a bare bus name)."""

    def __init__(self, bus, address):
        self.bus = bus
        self.address = address
        slash = address.find("/")
        self.name = address if slash < 0 else address[:slash]
        self.path = "/StatusNotifierItem" if slash < 0 else address[slash:]

    def __repr__(self):
        return f"SniItem({self.address!r})"

    def properties(self):
        reply = self.bus.call_sync(self.name, self.path, "org.freedesktop.DBus.Properties", "GetAll",
                                   GLib.Variant("(s)", (ITEM_IFACE,)), GLib.VariantType("(a{sv})"),
                                   Gio.DBusCallFlags.NO_AUTO_START, DBUS_TIMEOUT_MS, None)
        return reply.unpack()[0]

    def get(self, prop):
        return _get_property(self.bus, self.name, self.path, ITEM_IFACE, prop)

    @property
    def id(self):
        return self.get("Id")

    def _call(self, method, signature, args):
        self.bus.call_sync(self.name, self.path, ITEM_IFACE, method, GLib.Variant(signature, args), None,
                           Gio.DBusCallFlags.NO_AUTO_START, DBUS_TIMEOUT_MS, None)

    def activate(self, x=0, y=0):
        self._call("Activate", "(ii)", (x, y))

    def secondary_activate(self, x=0, y=0):
        self._call("SecondaryActivate", "(ii)", (x, y))

    def context_menu(self, x=0, y=0):
        self._call("ContextMenu", "(ii)", (x, y))

    def scroll(self, delta, orientation="vertical"):
        self._call("Scroll", "(is)", (delta, orientation))

    def menu(self):
        return DbusMenu(self.bus, self.name, self.get("Menu"))


# ---------------------------------------------------------------- the desktop


@dataclass(frozen=True)
class Window:
    id: int
    name: str
    geometry: Rect


@contextlib.contextmanager
def desktop_for(env_file=None, log=lambda message: print(message, file=sys.stderr, flush=True)):
    """The desktop of `env_file` (desktop.sh up), or one brought up for the block and taken
    down after it: for the scripts that drive the program outside the test runner."""
    own = not env_file
    if own:
        log("bringing the test desktop up")
        env_file = subprocess.run([os.path.join(HERE, "desktop.sh"), "up"], check=True,
                                  stdout=subprocess.PIPE, text=True,
                                  timeout=180).stdout.strip().splitlines()[-1]
    desktop = Desktop.from_env_file(env_file)
    try:
        yield desktop
    finally:
        desktop.close()
        if own:
            subprocess.run([os.path.join(HERE, "desktop.sh"), "down", env_file], check=False,
                           timeout=60)


class Desktop:
    def __init__(self, env, env_file=None):
        self.env = dict(env)
        self.env_file = env_file
        self.root = env["WL_E2E_ROOT"]
        self.mode = env.get("WL_E2E_MODE", "sni")
        self._bus = None
        self._procs = []

    @classmethod
    def from_env_file(cls, path):
        return cls(read_env_file(path), path)

    # --- processes

    def child_env(self, extra=None):
        """The environment for a process on this desktop (HOME, DISPLAY, bus...)."""
        env = _desktop.child_environment(self.env)
        env.update(extra or {})
        return env

    def run(self, argv, check=True, timeout=60, **kw):
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.PIPE)
        return subprocess.run(argv, env=self.child_env(kw.pop("env", None)), check=check, timeout=timeout,
                              text=True, **kw)

    def spawn(self, argv, name=None, env=None, **kw):
        """Starts a process on this desktop, its output in the desktop's log folder.

        `close()` (and `desktop.sh down`) stop whatever is still running.
        """
        name = name or os.path.basename(argv[0])
        log = open(os.path.join(self.env["WL_E2E_LOGS"], f"{name}.log"), "ab")
        kw.setdefault("stdout", log)
        kw.setdefault("stderr", log)
        proc = subprocess.Popen(argv, env=self.child_env(env), stdin=subprocess.DEVNULL,
                                start_new_session=True, cwd=self.env["HOME"], **kw)
        log.close()
        self._procs.append(proc)
        return proc

    def stop(self, proc, timeout=5):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(timeout)
        if proc in self._procs:
            self._procs.remove(proc)
        return proc.returncode

    def close(self):
        for proc in list(self._procs):
            self.stop(proc)
        if self._bus is not None:
            self._bus.close_sync(None)
            self._bus = None

    # --- D-Bus

    @property
    def bus(self):
        if self._bus is None:
            self._bus = _desktop.bus_connection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        return self._bus

    def name_has_owner(self, name):
        return _desktop.name_has_owner(self.bus, name)

    def name_owner(self, name):
        try:
            reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "GetNameOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(s)"),
                                       Gio.DBusCallFlags.NONE, DBUS_TIMEOUT_MS, None)
        except GLib.Error:
            return None
        return reply.unpack()[0]

    def watcher_property(self, prop):
        return _get_property(self.bus, WATCHER, WATCHER_PATH, WATCHER, prop)

    def registered_items(self):
        """The watcher's RegisteredStatusNotifierItems, as SniItem objects."""
        return [SniItem(self.bus, a) for a in self.watcher_property("RegisteredStatusNotifierItems")]

    def items_by_id(self):
        found = {}
        for item in self.registered_items():
            try:
                found[item.id] = item
            except GLib.Error:
                pass  # An item that left between the listing and the call.
        return found

    def wait_for_item(self, item_id, timeout=30):
        return wait_until(lambda: self.items_by_id().get(item_id), timeout, f"tray item {item_id!r} on the watcher")

    def wait_for_no_item(self, item_id, timeout=30):
        return wait_until(lambda: item_id not in self.items_by_id(), timeout, f"tray item {item_id!r} to leave")

    # --- X

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def move_pointer(self, x, y):
        # xdotool 3.20160805's --sync waits 15 s for a motion that never comes
        # when the pointer is already there.
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1, repeat=1):
        self.move_pointer(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 50, *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", 20, text)

    def pointer(self):
        out = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        return int(out["X"]), int(out["Y"])

    def screen_size(self):
        w, h = self.xdotool("getdisplaygeometry").split()
        return int(w), int(h)

    def window_geometry(self, wid):
        """The window's rectangle in screen coordinates.

        xwininfo rather than xdotool: xdotool 3.20160805 counts the window
        manager's frame offset twice for a framed window.
        """
        out = self.run(["xwininfo", "-id", str(wid)]).stdout
        v = {k: int(n) for k, n in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", out)}
        return Rect(v["Absolute upper-left X"], v["Absolute upper-left Y"], v["Width"], v["Height"])

    def window_tree(self):
        """{window id: Rect in screen coordinates} for every window, from one xwininfo run."""
        out = self.run(["xwininfo", "-root", "-tree"]).stdout
        tree = {}
        for m in re.finditer(r"^\s+0x([0-9a-f]+) .*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)$", out, re.M):
            tree[int(m.group(1), 16)] = Rect(int(m.group(4)), int(m.group(5)), int(m.group(2)), int(m.group(3)))
        return tree

    def window_name(self, wid):
        return self.run(["xdotool", "getwindowname", str(wid)], check=False).stdout.rstrip("\n")

    def find_windows(self, name=None, class_=None, pid=None, visible=True):
        """Windows matching all the given criteria (name and class are regular expressions)."""
        args = ["xdotool", "search"]
        if visible:
            args.append("--onlyvisible")
        crit = []
        if name is not None:
            crit += ["--name", name]
        if class_ is not None:
            crit += ["--class", class_]
        if pid is not None:
            crit += ["--pid", str(pid)]
        if len(crit) > 2:
            args.append("--all")
        args += crit or ["--name", ""]
        # One run each for the ids, the names and the geometries: a window
        # list is read often while waiting, and there are a dozen windows.
        ids = [int(w) for w in self.run(args, check=False).stdout.split()]
        if not ids:
            return []
        names = self.run(args + ["getwindowname", "%@"], check=False).stdout.split("\n")[:-1]
        if len(names) != len(ids):  # A window came or went meanwhile, or a name has a newline.
            names = [self.window_name(wid) for wid in ids]
        tree = self.window_tree()
        return [Window(wid, name, tree[wid]) for wid, name in zip(ids, names) if wid in tree]

    def wait_for_window(self, timeout=30, **criteria):
        return wait_until(lambda: self.find_windows(**criteria), timeout, f"a window {criteria}")[0]

    def window_types(self, wid):
        """The window's _NET_WM_WINDOW_TYPE names, e.g. ["_NET_WM_WINDOW_TYPE_POPUP_MENU"]."""
        out = self.run(["xprop", "-id", str(wid), "_NET_WM_WINDOW_TYPE"], check=False).stdout
        return re.findall(r"_NET_WM_WINDOW_TYPE_\w+", out)

    def popup_menus(self):
        """Visible popup menus (a tray host's menu of an item, for one)."""
        kinds = ("_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")
        return [w for w in self.find_windows()
                if w.geometry.width > 1 and any(k in kinds for k in self.window_types(w.id))]

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"], check=False).stdout.strip()
        return int(out) if out else None

    def selection_owner(self, selection):
        return _desktop.selection_owner(self.env, selection)

    def panel_rect(self):
        """The xfce4-panel window (sni mode) or trayer's (xembed mode)."""
        cls = "xfce4-panel" if self.mode == "sni" else "trayer"
        # Right after a panel restart its window may not be listed yet.
        windows = wait_until(lambda: self.find_windows(class_=cls), 30, f"the {cls} window")
        return max((w.geometry for w in windows), key=lambda r: r.width * r.height)

    def screenshot(self, name, region=None):
        """Saves a PNG of the screen (or a Rect of it) in the artifacts folder; returns its path."""
        path = os.path.join(artifacts_dir(), name if name.endswith(".png") else name + ".png")
        args = ["import", "-window", "root"]
        if region is not None:
            args += ["-crop", f"{region.width}x{region.height}+{region.x}+{region.y}", "+repage"]
        self.run(args + [path])
        return path

    def capture(self, name, region=None):
        path = self.screenshot(name, region)
        return Image.from_png(path, (region.x, region.y) if region else (0, 0))

    # --- panel

    def _desktop_cmd(self, cmd, timeout=60):
        env_file = self.env_file or os.path.join(self.root, "env")
        # A separate process, so the panel it starts is no child of the test runner.
        subprocess.run([PYTHON, os.path.join(HERE, "desktop.py"), cmd, env_file], check=True, timeout=timeout)

    def stop_panel(self):
        self._desktop_cmd("stop-panel")

    def start_panel(self):
        self._desktop_cmd("start-panel")

    def restart_panel(self):
        self._desktop_cmd("restart-panel")

    # --- fixture server

    def url(self, path="/page.html"):
        return self.env["WL_E2E_BASE_URL"] + path

    def other_url(self, path="/page.html"):
        return self.env["WL_E2E_OTHER_URL"] + path

    def http_get(self, path, headers=None, other=False, timeout=10):
        """(status, headers, body as text) of a GET on the fixture server; never raises for HTTP errors."""
        url = path if "://" in path else (self.other_url(path) if other else self.url(path))
        req = urllib.request.Request(url, headers=headers or {})
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        try:
            with opener.open(req, timeout=timeout) as resp:
                return resp.status, resp.headers, resp.read().decode("utf-8", "replace")
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read().decode("utf-8", "replace")

    def fixture_state(self):
        return json.loads(self.http_get("/state")[2])

    def reset_fixture(self):
        self.http_get("/reset")

    def requests_for(self, path):
        return [r for r in self.fixture_state()["requests"] if r["path"] == path]

    def media_report(self, frame="main"):
        """The latest report of a media page's frame ("main" or "child"), or None."""
        return self.fixture_state()["frames"].get(frame)

    def wait_for_media(self, frame, element, state, timeout=15, fresh_after=None):
        """Waits until `element` ("audio"/"video") of `frame` reports `state` ("playing"/"paused").

        With `fresh_after` (a time.time() value) only reports made after it count.
        """
        def check():
            r = self.media_report(frame)
            if r and r.get(element) == state and (fresh_after is None or r["at"] > fresh_after):
                return r
            return None

        return wait_until(check, timeout, f"{frame} {element} to be {state}")


# ---------------------------------------------------------------- a program's windows, read over AT-SPI


class ProgramWindow:
    """One titled window of a program, as a person and a screen reader meet it: found among
    the program's windows by its title, and read the way assistive technology reads it, over
    AT-SPI (accessibility_tree.py): its controls with their names, texts, states and places,
    which is also where the pointer is sent to click them. Alerts the program shows are read
    with it."""

    def __init__(self, desktop, pid, title):
        self.desktop = desktop
        self.pid = pid
        self.title = title

    def windows(self, name=None):
        """The program's windows on screen titled `name` (this window's title unless given)."""
        name = self.title if name is None else name
        return [w for w in self.desktop.find_windows(pid=self.pid) if w.name == name]

    def wait_window(self, timeout=30):
        """The window once it is on screen and has the keyboard."""
        found = wait_until(lambda: self.windows(), timeout, f"the {self.title!r} window")[0]
        # Keys typed before the window has the keyboard would go astray.
        return wait_until(lambda: self.desktop.active_window() == found.id and found, timeout,
                          f"the {self.title!r} window to be the active window")

    def tree(self, *windows):
        """This window (or those named) and any alerts, as accessibility_tree.py reads them."""
        out = self.desktop.run([PYTHON, os.path.join(HERE, "accessibility_tree.py"), str(self.pid),
                                *(windows or [self.title])], timeout=30).stdout
        return json.loads(out)

    def nodes(self, window=None, **match):
        window = self.title if window is None else window
        return [n for n in self.tree(window) if n["window"] == window and n["showing"]
                and all(n.get(k) == v for k, v in match.items())]

    def node(self, window=None, timeout=30, **match):
        return wait_until(lambda: self.nodes(window, **match), timeout,
                          f"{match} in {self.title if window is None else window!r}")[0]

    def click(self, node):
        x, y, w, h = node["rect"]
        self.desktop.click(x + w // 2, y + h // 2)

    def press(self, name):
        """Presses the button called `name` in an alert shown now through its own action, as
        assistive technology does; False when there is none to press."""
        return self.desktop.run([PYTHON, os.path.join(HERE, "accessibility_press.py"), str(self.pid), name],
                                check=False, timeout=30).returncode == 0

    def alerts(self):
        """The names of the alerts shown now."""
        return {n["window"] for n in self.tree() if n["role"] == "alert" and n["showing"]}

    def message(self, heading, timeout=30):
        """The texts of the message (an alert) that shows `heading`, once it is up."""
        def shown():
            tree = self.tree()
            for alert in {n["window"] for n in tree if n["role"] == "alert" and n["showing"]}:
                texts = [n["text"] for n in tree if n["window"] == alert and n["role"] == "label" and n["text"]]
                if heading in texts:
                    return texts
            return None

        return wait_until(shown, timeout, f"the message {heading!r}")


# ---------------------------------------------------------------- the stand-in item


class StandIn:
    """Runs standin_sni.py on a desktop and reads what it was sent."""

    def __init__(self, desktop, item_id="standin", icon_name="dialog-information", pixmap_color="",
                 item_is_menu=False, xembed_fallback=False, extra_args=()):
        self.desktop = desktop
        self.id = item_id
        self.events_file = os.path.join(desktop.root, f"standin-{item_id}-{time.monotonic_ns()}.jsonl")
        argv = [PYTHON, "-u", os.path.join(HERE, "standin_sni.py"), "--events", self.events_file, "--id", item_id,
                "--icon-name", icon_name]
        if pixmap_color:
            argv += ["--pixmap-color", pixmap_color]
        if item_is_menu:
            argv.append("--item-is-menu")
        if xembed_fallback:
            argv.append("--xembed-fallback")
        argv += list(extra_args)
        self.proc = desktop.spawn(argv, name=f"standin-{item_id}")
        wait_until(lambda: self.events(event="ready") or self._died(), 30, f"stand-in {item_id} to start")

    def _died(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"stand-in {self.id} exited with {self.proc.returncode}; see its log in "
                                 f"{self.desktop.env['WL_E2E_LOGS']}")
        return None

    def events(self, **match):
        try:
            with open(self.events_file, encoding="utf-8") as f:
                events = [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []
        return [e for e in events if all(e.get(k) == v for k, v in match.items())]

    def wait_event(self, timeout=30, after=None, **match):
        """The first event matching `match` (recorded after the time `after`, if given)."""
        def check():
            self._died()
            return [e for e in self.events(**match) if after is None or e["time"] > after]

        return wait_until(check, timeout, f"stand-in {self.id} to record {match}")[0]

    def calls(self, after=None):
        """Item method calls and menu events, as (name, args) pairs, in order."""
        out = []
        for e in self.events():
            if after is not None and e["time"] <= after:
                continue
            if e["event"] == "item-call":
                out.append((e["method"], e["args"]))
            elif e["event"] == "menu-event":
                out.append(("Event", [e["id"], e["event_id"]]))
            elif e["event"] == "menu-call":
                out.append((e["method"], e["args"]))
        return out

    def stop(self):
        return self.desktop.stop(self.proc)


class DriverProcess:
    """A test program on the desktop that prints one line per event on stdout and takes
    commands, one per line, on stdin, answering each with "OK <verb>" or "ERROR ...".

    Its stderr goes to `<name>-<n>.log` in the desktop's log folder and, with `transcript`,
    what it printed to `<name>-<n>.out`, for a failure's post-mortem."""

    def __init__(self, desktop, argv, name, env=None, ready_timeout=30, transcript=False, settle=0.5):
        self.desktop = desktop
        self.name = name
        self.settle = settle
        base = os.path.join(desktop.env["WL_E2E_LOGS"], f"{name}-{time.monotonic_ns()}")
        self.log_path = base + ".log"
        self._log = open(self.log_path, "ab")
        self._transcript = open(base + ".out", "a", encoding="utf-8") if transcript else None
        self.proc = subprocess.Popen(argv, env=env or desktop.child_env(), cwd=desktop.env["HOME"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log,
                                     text=True, bufsize=1, start_new_session=True)
        self.lines = []
        self._new = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_line(r"READY", timeout=ready_timeout)

    def _read(self):
        for line in self.proc.stdout:
            if self._transcript:
                self._transcript.write(f"{time.time():.3f} {line}")
                self._transcript.flush()
            self._new.put(line.rstrip("\n"))
        if self._transcript:
            self._transcript.close()
        self._new.put(None)

    def _drain(self, timeout):
        try:
            line = self._new.get(timeout=timeout)
        except queue.Empty:
            return
        if line is None:
            raise AssertionError(f"{self.name} exited with {self.proc.wait()}; see {self.log_path}")
        self.lines.append(line)

    def mark(self):
        """A position in the output; `after=` looks only at what came later. What was printed
        before is taken in first, so that it does not count as later."""
        while not self._new.empty():
            self._drain(0)
        return len(self.lines)

    def wait_line(self, pattern, timeout=30, after=0):
        """The first line from `after` on that matches the regular expression, as a match."""
        deadline = time.monotonic() + timeout
        while True:
            for line in self.lines[after:]:
                m = re.fullmatch(pattern, line)
                if m:
                    return m
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no line {pattern!r} from {self.name} within {timeout} s; "
                                     f"it printed {self.lines[after:]}")
            self._drain(min(left, 0.2))

    def lines_matching(self, pattern, after=0, settle=None):
        """Every line from `after` on that matches, once the output has been quiet a moment."""
        deadline = time.monotonic() + (self.settle if settle is None else settle)
        while time.monotonic() < deadline:
            self._drain(deadline - time.monotonic())
        return [line for line in self.lines[after:] if re.fullmatch(pattern, line)]

    def send(self, *commands):
        """Runs commands one after the other; returns the lines printed for the last one."""
        answer = []
        for command in commands:
            start = self.mark()
            self.proc.stdin.write(command + "\n")
            self.proc.stdin.flush()
            verb = command.split()[0]
            self.wait_line(rf"OK {re.escape(verb)}|ERROR .*", after=start)
            answer = self.lines[start:]
            assert not any(line.startswith("ERROR") for line in answer), (command, answer)
        return answer

    def stop(self, timeout=5):
        """Asks the program to quit (killing it if it does not); returns its exit status."""
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
                self.proc.wait(timeout)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait(5)
        self._log.close()
        return self.proc.returncode


class NotificationStandIn(DriverProcess):
    """notification_standin.py on a desktop, which has no notification service of its own:
    what the program under test showed as desktop notifications."""

    def __init__(self, desktop):
        super().__init__(desktop, [PYTHON, os.path.join(HERE, "notification_standin.py")], "notifications",
                         ready_timeout=20)

    def notified(self, after=0, timeout=30):
        """The first notification shown from `after` (a `mark()`) on: id, app_name, app_icon,
        summary, body, actions and hints."""
        return json.loads(self.wait_line(r"NOTIFY (.*)", timeout=timeout, after=after).group(1))

    def closed(self, number, after=0, timeout=30):
        """Waits until the program closes notification `number` (CloseNotification)."""
        self.wait_line(rf"CLOSED {number}", timeout=timeout, after=after)

    def invoke(self, number, action="default"):
        """The user clicks the notification (its "default" action); the server then closes it."""
        self.send(f"invoke {number} {action}")
