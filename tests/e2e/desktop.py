#!/usr/bin/python3
"""A private, throw-away desktop for the end-to-end tests.

`up` starts, in order: the fixture HTTP server, Xvfb, a session bus, xfwm4 and
either xfce4-panel (whose systray plugin is a StatusNotifierItem host and owns
org.kde.StatusNotifierWatcher) or, with --xembed, trayer (an XEmbed tray and no
watcher at all). Everything lives under one temporary root folder that also
serves as HOME, so no test ever sees the real home directory. Each component is
waited for before the next one starts, so a test that gets the env file can
rely on all of it being there.

`down` stops everything `up` started and removes the root folder. Besides the
pid files it sweeps /proc for processes whose environment names this root,
which catches what the bus activated (xfconfd, the accessibility bus) and what
a crashed test left behind.

The env file is one KEY='value' line per variable (shell quoting), so bash can
source it and Python can read it with `read_env_file`.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = ".wl-e2e-root"
SCREEN = "1280x800x24"
PANEL_SIZE = 32
# The systray's largest icon, in pixels (its own default).
TRAY_ICON_SIZE = 22
DEFAULT_TIMEOUT = 20.0
WATCHER = "org.kde.StatusNotifierWatcher"


class DesktopError(RuntimeError):
    pass


def log(msg):
    print(f"desktop: {msg}", file=sys.stderr, flush=True)


# ---------------------------------------------------------------- env file


def read_env_file(path):
    env = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, _, value = line.partition("=")
            parts = shlex.split(value)
            env[key] = parts[0] if parts else ""
    return env


def write_env_file(path, env):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("# Written by tests/e2e/desktop.py; source it or read it with read_env_file().\n")
        for key in sorted(env):
            f.write(f"{key}={shlex.quote(env[key])}\n")
    os.replace(tmp, path)


def child_environment(desktop_env):
    """The environment every process on the test desktop gets.

    It starts nearly empty on purpose: the caller's session (its bus, display,
    Wayland socket, GTK modules, HOME) must not leak into the test desktop.
    """
    env = {"PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin")}
    # The sanitizers' options reach the programs of a sanitizer build.
    for key in ("LANG", "LC_ALL", "TMPDIR", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    env.setdefault("LANG", "C.UTF-8")
    # The tests read the program's English texts, whatever language the caller's locale
    # speaks; a test of another language sets LANGUAGE for its program.
    env["LANGUAGE"] = "en"
    env.update(desktop_env)
    return env


def closed_proxy_environment(fixture_port=None):
    """Proxy variables that keep everything on the test desktop off the internet.

    GLib's proxy resolver (libproxy) and so libsoup and WebKit, as well as curl and Python,
    read these: every address but the loopback one goes to the fixture server, which answers
    such requests with 403 and logs them (`proxy` entries in /state), so that a test can see
    what would have gone out. Without a fixture server the requests go to the discard port,
    where nothing answers them either.
    """
    proxy = f"http://127.0.0.1:{fixture_port or 9}"
    # *.localhost names are loopback too (the desktop benchmark gives each page a site of its own).
    local = "127.0.0.1,localhost,.localhost,*.localhost,::1"
    return {"http_proxy": proxy, "https_proxy": proxy, "no_proxy": local,
            "HTTP_PROXY": proxy, "HTTPS_PROXY": proxy, "NO_PROXY": local}


# ---------------------------------------------------------------- processes


def pid_alive(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read()
    except OSError:
        return False
    # The state follows the parenthesised command name; zombies count as gone.
    state = stat[stat.rindex(b")") + 2 : stat.rindex(b")") + 3]
    return state not in (b"Z", b"X")


def pid_belongs_to(pid, root):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            environ = f.read()
    except OSError:
        return False
    return f"WL_E2E_ROOT={root}".encode() in environ.split(b"\0")


def ancestors():
    pids = set()
    pid = os.getpid()
    while pid > 1:
        pids.add(pid)
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                stat = f.read()
            pid = int(stat[stat.rindex(b")") + 2 :].split()[1])
        except (OSError, ValueError, IndexError):
            break
    return pids


def marked_pids(root):
    skip = ancestors()
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) not in skip and pid_belongs_to(int(name), root):
            found.append(int(name))
    return found


def terminate(pids, grace=3.0):
    """SIGTERM, then SIGKILL whatever is still there after `grace` seconds."""
    pids = [p for p in pids if pid_alive(p)]
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(pid_alive(p) for p in pids):
        time.sleep(0.05)
    for pid in pids:
        if pid_alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(pid_alive(p) for p in pids):
        time.sleep(0.05)


def wait_for(what, predicate, timeout, interval=0.05, on_fail=None):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            detail = on_fail() if on_fail else ""
            raise DesktopError(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(interval)


class Layout:
    """Where a desktop keeps its files, derived from its root folder."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.config = os.path.join(self.home, ".config")
        self.data = os.path.join(self.home, ".local", "share")
        self.cache = os.path.join(self.home, ".cache")
        self.runtime = os.path.join(root, "runtime")
        self.logs = os.path.join(root, "logs")
        self.pids = os.path.join(root, "pids")
        self.fixture = os.path.join(root, "fixture")
        self.env_file = os.path.join(root, "env")
        self.xauthority = os.path.join(root, "Xauthority")

    def pid_file(self, name):
        return os.path.join(self.pids, name + ".pid")

    def log_file(self, name):
        return os.path.join(self.logs, name + ".log")

    def read_pid(self, name):
        try:
            with open(self.pid_file(name)) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def log_tail(self, name, lines=15):
        try:
            with open(self.log_file(name), errors="replace") as f:
                tail = f.read().splitlines()[-lines:]
        except OSError:
            return ""
        if not tail:
            return f"\n  ({name} printed nothing)"
        return f"\n  last lines of {name}'s log:\n    " + "\n    ".join(tail)


def spawn(layout, name, argv, env, pass_fds=()):
    if shutil.which(argv[0]) is None and not os.path.exists(argv[0]):
        raise DesktopError(f"{argv[0]} is not installed (run scripts/install-deps.sh)")
    with open(layout.log_file(name), "ab") as logf:
        proc = subprocess.Popen(
            argv,
            env=env,
            cwd=layout.home,
            stdin=subprocess.DEVNULL,
            stdout=logf,
            stderr=subprocess.STDOUT,
            pass_fds=pass_fds,
            # Its own process group, so a stop reaches its helpers too, and
            # nothing of it is tied to the terminal or test runner that ran us.
            start_new_session=True,
        )
    with open(layout.pid_file(name), "w") as f:
        f.write(f"{proc.pid}\n")
    return proc


def stop_component(layout, name, grace=3.0):
    pid = layout.read_pid(name)
    if pid is None:
        return
    if pid_alive(pid) and pid_belongs_to(pid, layout.root):
        group = [p for p in marked_pids(layout.root) if _pgid(p) == pid]
        terminate(sorted(set(group) | {pid}), grace)
    try:
        os.unlink(layout.pid_file(name))
    except FileNotFoundError:
        pass


def _pgid(pid):
    try:
        return os.getpgid(pid)
    except ProcessLookupError:
        return None


def read_line_from(fd, timeout, proc, what, layout, name):
    buf = b""
    deadline = time.monotonic() + timeout
    while b"\n" not in buf:
        left = deadline - time.monotonic()
        if left <= 0:
            raise DesktopError(f"timed out after {timeout:g} s waiting for {what}{layout.log_tail(name)}")
        ready, _, _ = select.select([fd], [], [], min(left, 0.2))
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            buf += chunk
        elif proc.poll() is not None:
            break
    if b"\n" not in buf:
        raise DesktopError(f"{what}: process exited with status {proc.poll()}{layout.log_tail(name)}")
    return buf.split(b"\n", 1)[0].decode().strip()


# ---------------------------------------------------------------- X and D-Bus probes


class _X11:
    """Just enough Xlib through ctypes to ask who owns a selection."""

    def __init__(self, display, xauthority):
        # Xlib reads XAUTHORITY from the process environment, and only while
        # opening the display; it is put back at once so the caller (often a
        # test runner) keeps its own environment.
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        self.lib = ctypes.CDLL(name)
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XGetSelectionOwner.restype = ctypes.c_ulong
        self.lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = xauthority
        try:
            self.dpy = self.lib.XOpenDisplay(display.encode())
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved
        if not self.dpy:
            raise DesktopError(f"cannot open X display {display}")

    def selection_owner(self, selection):
        atom = self.lib.XInternAtom(self.dpy, selection.encode(), 0)
        return self.lib.XGetSelectionOwner(self.dpy, atom)

    def close(self):
        if self.dpy:
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None


def selection_owner(env, selection):
    """The window owning an X selection on the test display, or 0."""
    x = _X11(env["DISPLAY"], env["XAUTHORITY"])
    try:
        return x.selection_owner(selection)
    finally:
        x.close()


def bus_connection(address):
    from gi.repository import Gio

    return Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )


def name_has_owner(conn, name):
    from gi.repository import GLib, Gio

    reply = conn.call_sync(
        "org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus",
        "NameHasOwner",
        GLib.Variant("(s)", (name,)),
        GLib.VariantType("(b)"),
        Gio.DBusCallFlags.NONE,
        5000,
        None,
    )
    return reply.unpack()[0]


def host_registered(conn):
    from gi.repository import GLib, Gio

    try:
        reply = conn.call_sync(
            WATCHER,
            "/StatusNotifierWatcher",
            "org.freedesktop.DBus.Properties",
            "Get",
            GLib.Variant("(ss)", (WATCHER, "IsStatusNotifierHostRegistered")),
            GLib.VariantType("(v)"),
            Gio.DBusCallFlags.NO_AUTO_START,
            2000,
            None,
        )
    except GLib.Error:
        return False
    return bool(reply.unpack()[0])


def find_windows(env, *args):
    out = subprocess.run(
        ["xdotool", "search", *args],
        env=child_environment(env),
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
        text=True,
    ).stdout
    return [int(w) for w in out.split()]


# ---------------------------------------------------------------- configuration


def panel_xml(scale=1):
    # One panel across the top of the screen: an expanding separator pushes
    # the systray plugin to the right end, where users usually have it. The
    # config version stops the panel from migrating the system default or
    # asking what to do on its first start.
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="{PANEL_SIZE * scale}"/>
      <property name="icon-size" type="uint" value="0"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
      <property name="icon-size" type="int" value="{TRAY_ICON_SIZE * scale}"/>
    </property>
  </property>
</channel>
"""


def xfwm4_xml():
    # No compositing: screenshots then read exactly what is on the root window.
    return """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="use_compositing" type="bool" value="false"/>
    <property name="workspace_count" type="int" value="1"/>
  </property>
</channel>
"""


def write_xauthority(path):
    # A wildcard entry (any host, any display number) so the cookie can be
    # written before Xvfb has picked its display number with -displayfd.
    name = b"MIT-MAGIC-COOKIE-1"
    cookie = os.urandom(16)
    entry = b"\xff\xff" + b"\x00\x00" + b"\x00\x00" + len(name).to_bytes(2, "big") + name
    entry += len(cookie).to_bytes(2, "big") + cookie
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(entry)


# ---------------------------------------------------------------- panel / tray


def start_panel(env, timeout=DEFAULT_TIMEOUT):
    """Starts xfce4-panel and waits until its watcher and host are on the bus."""
    layout = Layout(env["WL_E2E_ROOT"])
    conn = bus_connection(env["DBUS_SESSION_BUS_ADDRESS"])
    try:
        proc = spawn(layout, "xfce4-panel", ["xfce4-panel", "--disable-wm-check"], child_environment(env))

        def exited():
            if proc.poll() is not None:
                raise DesktopError(f"xfce4-panel exited with status {proc.returncode}{layout.log_tail('xfce4-panel')}")

        def watcher_up():
            exited()
            return name_has_owner(conn, WATCHER) and host_registered(conn)

        wait_for(f"{WATCHER} from xfce4-panel's systray plugin", watcher_up, timeout,
                 on_fail=lambda: layout.log_tail("xfce4-panel"))

        def panel_window():
            exited()
            return find_windows(env, "--onlyvisible", "--class", "xfce4-panel")

        wait_for("the xfce4-panel window", panel_window, timeout, on_fail=lambda: layout.log_tail("xfce4-panel"))
        wait_for("the systray plugin's XEmbed selection", lambda: selection_owner(env, "_NET_SYSTEM_TRAY_S0"), timeout)
    finally:
        conn.close_sync(None)


def stop_panel(env, timeout=DEFAULT_TIMEOUT):
    """Stops xfce4-panel (with its plugin processes) and waits for the watcher to leave the bus."""
    layout = Layout(env["WL_E2E_ROOT"])
    pid = layout.read_pid("xfce4-panel")
    if pid is not None and pid_alive(pid):
        # The systray runs in a separate wrapper process, a child of the panel
        # but possibly outside its process group; take it down explicitly.
        children = [p for p in marked_pids(layout.root) if _parent(p) == pid]
        terminate(children + [pid])
    stop_component(layout, "xfce4-panel")
    conn = bus_connection(env["DBUS_SESSION_BUS_ADDRESS"])
    try:
        wait_for(f"{WATCHER} to leave the bus", lambda: not name_has_owner(conn, WATCHER), timeout)
    finally:
        conn.close_sync(None)


def _parent(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read()
        return int(stat[stat.rindex(b")") + 2 :].split()[1])
    except (OSError, ValueError, IndexError):
        return None


def start_trayer(env, timeout=DEFAULT_TIMEOUT):
    layout = Layout(env["WL_E2E_ROOT"])
    argv = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
            "--height", env.get("WL_E2E_PANEL_SIZE", str(PANEL_SIZE)), "--SetDockType", "true", "--SetPartialStrut", "true",
            "--transparent", "false", "--tint", "0xdddddd", "--expand", "true", "--distance", "0"]
    proc = spawn(layout, "trayer", argv, child_environment(env))

    def tray_up():
        if proc.poll() is not None:
            raise DesktopError(f"trayer exited with status {proc.returncode}{layout.log_tail('trayer')}")
        return selection_owner(env, "_NET_SYSTEM_TRAY_S0")

    wait_for("trayer to own _NET_SYSTEM_TRAY_S0", tray_up, timeout, on_fail=lambda: layout.log_tail("trayer"))


# ---------------------------------------------------------------- up / down


def up(mode="sni", env_file=None, timeout=DEFAULT_TIMEOUT, fixture=True, screen=SCREEN, scale=1):
    """Brings a desktop up; returns its environment (also written to the env file).

    `scale` stands for a screen of that many times the usual density: the panel (and so its
    icons) that many times as large, in pixels. The panel itself draws at one pixel a point,
    as a host that takes its items' pictures at its real pixels does; the programs under test
    are started with GDK_SCALE=$WL_E2E_SCALE by the tests that want it.
    """
    if mode not in ("sni", "xembed"):
        raise DesktopError(f"unknown mode {mode!r}")
    parent = os.environ.get("WL_E2E_TMPDIR") or tempfile.gettempdir()
    root = tempfile.mkdtemp(prefix="wl-e2e-", dir=parent)
    os.chmod(root, 0o700)
    open(os.path.join(root, STAMP), "w").close()
    layout = Layout(root)
    for d in (layout.home, layout.config, layout.data, layout.cache, layout.runtime, layout.logs,
              layout.pids, layout.fixture):
        os.makedirs(d, mode=0o700, exist_ok=True)
        os.chmod(d, 0o700)

    env = {
        "WL_E2E_ROOT": root,
        "WL_E2E_MODE": mode,
        "WL_E2E_LOGS": layout.logs,
        "WL_E2E_SCREEN": screen,
        "WL_E2E_PANEL_SIZE": str(PANEL_SIZE * scale),
        "WL_E2E_SCALE": str(scale),
        "WL_E2E_TRAY_ICON_SIZE": str(TRAY_ICON_SIZE * scale),
        "HOME": layout.home,
        "XDG_CONFIG_HOME": layout.config,
        "XDG_DATA_HOME": layout.data,
        "XDG_CACHE_HOME": layout.cache,
        "XDG_RUNTIME_DIR": layout.runtime,
        # The system defaults, so that a developer's own session settings
        # cannot change what the test desktop looks like.
        "XDG_CONFIG_DIRS": "/etc/xdg",
        "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
        "XDG_CURRENT_DESKTOP": "XFCE",
        "XDG_SESSION_TYPE": "x11",
        "GDK_BACKEND": "x11",
        "XAUTHORITY": layout.xauthority,
    }
    try:
        xfconf_dir = os.path.join(layout.config, "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(xfconf_dir, mode=0o700)
        with open(os.path.join(xfconf_dir, "xfce4-panel.xml"), "w") as f:
            f.write(panel_xml(scale))
        with open(os.path.join(xfconf_dir, "xfwm4.xml"), "w") as f:
            f.write(xfwm4_xml())
        write_xauthority(layout.xauthority)

        # The fixture server needs no display; it starts first because it may
        # take a moment to encode its media.
        fixture_proc = None
        ports_file = os.path.join(layout.fixture, "ports.json")
        if fixture:
            fixture_proc = spawn(layout, "fixture-server",
                                 [sys.executable, os.path.join(HERE, "fixture_server.py"),
                                  "--ports-file", ports_file, "--work-dir", layout.fixture],
                                 child_environment(env))

        log("starting Xvfb")
        rfd, wfd = os.pipe()
        try:
            xvfb = spawn(layout, "Xvfb",
                         ["Xvfb", "-displayfd", str(wfd), "-auth", layout.xauthority, "-screen", "0", screen,
                          "-nolisten", "tcp", "-noreset", "-dpi", "96"],
                         child_environment(env), pass_fds=(wfd,))
            os.close(wfd)
            wfd = -1
            number = read_line_from(rfd, timeout, xvfb, "Xvfb to choose a display", layout, "Xvfb")
        finally:
            os.close(rfd)
            if wfd >= 0:
                os.close(wfd)
        env["DISPLAY"] = f":{number}"
        wait_for(f"the X socket of display :{number}",
                 lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"), timeout)

        log(f"display :{number}; starting the session bus")
        rfd, wfd = os.pipe()
        try:
            bus_path = os.path.join(layout.runtime, "bus")
            dbus = spawn(layout, "dbus-daemon",
                         ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--nosyslog",
                          f"--address=unix:path={bus_path}", f"--print-address={wfd}"],
                         child_environment(env), pass_fds=(wfd,))
            os.close(wfd)
            wfd = -1
            address = read_line_from(rfd, timeout, dbus, "dbus-daemon's address", layout, "dbus-daemon")
        finally:
            os.close(rfd)
            if wfd >= 0:
                os.close(wfd)
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        env["DBUS_SESSION_BUS_PID"] = str(dbus.pid)
        conn = bus_connection(address)
        conn.close_sync(None)

        log("starting xfwm4")
        wm = spawn(layout, "xfwm4", ["xfwm4", "--compositor=off", "--sm-client-disable"], child_environment(env))

        def wm_up():
            if wm.poll() is not None:
                raise DesktopError(f"xfwm4 exited with status {wm.returncode}{layout.log_tail('xfwm4')}")
            return selection_owner(env, "WM_S0")

        wait_for("xfwm4 to manage the screen", wm_up, timeout, on_fail=lambda: layout.log_tail("xfwm4"))

        if mode == "sni":
            log("starting xfce4-panel")
            start_panel(env, timeout)
        else:
            log("starting trayer (XEmbed only, no watcher)")
            start_trayer(env, timeout)

        if fixture_proc is not None:
            def ports():
                if fixture_proc.poll() is not None:
                    raise DesktopError(f"fixture server exited with status {fixture_proc.returncode}"
                                       f"{layout.log_tail('fixture-server')}")
                return os.path.exists(ports_file)

            wait_for("the fixture server", ports, timeout, on_fail=lambda: layout.log_tail("fixture-server"))
            with open(ports_file) as f:
                info = json.load(f)
            env["WL_E2E_HTTP_PORT"] = str(info["port"])
            env["WL_E2E_HTTP_PORT2"] = str(info["port2"])
            env["WL_E2E_BASE_URL"] = f"http://127.0.0.1:{info['port']}"
            env["WL_E2E_OTHER_URL"] = f"http://127.0.0.1:{info['port2']}"
            env["WL_E2E_MEDIA_VIDEO"] = info["video"]
        env.update(closed_proxy_environment(env.get("WL_E2E_HTTP_PORT")))

        write_env_file(layout.env_file, env)
        if env_file and os.path.abspath(env_file) != layout.env_file:
            write_env_file(env_file, env)
        log("up")
        return env
    except BaseException:
        down_root(root)
        raise


def down_root(root, keep=False):
    root = os.path.abspath(root)
    if not os.path.exists(os.path.join(root, STAMP)):
        # Never remove a folder this script did not make.
        if os.path.exists(root):
            raise DesktopError(f"{root} is not a test desktop (no {STAMP})")
        return
    layout = Layout(root)
    # Clients first, the bus and the display last, so nothing complains on
    # the way out about a vanished server.
    for name in ("xfce4-panel", "trayer", "xfwm4", "fixture-server"):
        stop_component(layout, name)
    terminate([p for p in marked_pids(root) if _pgid(p) not in (layout.read_pid("dbus-daemon"), layout.read_pid("Xvfb"))])
    for name in ("dbus-daemon", "Xvfb"):
        stop_component(layout, name)
    terminate(marked_pids(root))
    leftover = marked_pids(root)
    if leftover:
        raise DesktopError(f"processes {leftover} of {root} would not stop")
    if not keep:
        shutil.rmtree(root, ignore_errors=True)


def main(argv=None):
    ap = argparse.ArgumentParser(prog="desktop.sh", description="A private test desktop for Wrenlight's e2e tests.")
    sub = ap.add_subparsers(dest="cmd", required=True)
    p_up = sub.add_parser("up", help="start a desktop; prints the env file's path")
    p_up.add_argument("--xembed", action="store_true", help="trayer (XEmbed tray) instead of xfce4-panel, no watcher")
    p_up.add_argument("--env-file", help="also write the env file here")
    p_up.add_argument("--no-fixture", action="store_true", help="do not start the fixture HTTP server")
    p_up.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT, help="seconds to wait for each component")
    p_up.add_argument("--screen", default=SCREEN, help="Xvfb screen, WxHxDEPTH")
    p_up.add_argument("--scale", type=int, default=1,
                      help="a screen of that many times the density: the panel that many times as large")
    for name, help_text in (("down", "stop a desktop and remove its folder"),
                            ("restart-panel", "stop xfce4-panel and start it again"),
                            ("stop-panel", "stop xfce4-panel"), ("start-panel", "start xfce4-panel")):
        p = sub.add_parser(name, help=help_text)
        p.add_argument("env_file", nargs="?", help="the env file (default: $WL_E2E_ROOT/env)")
        if name == "down":
            p.add_argument("--keep", action="store_true", help="keep the folder (logs) after stopping")
    p_sel = sub.add_parser("selection-owner", help="print the X window owning a selection (0 if none)")
    p_sel.add_argument("env_file")
    p_sel.add_argument("selection")
    args = ap.parse_args(argv)

    try:
        if args.cmd == "up":
            env = up("xembed" if args.xembed else "sni", args.env_file, args.timeout, not args.no_fixture, args.screen,
                     args.scale)
            print(args.env_file or Layout(env["WL_E2E_ROOT"]).env_file)
            return 0
        env_file = args.env_file
        if env_file is None:
            root = os.environ.get("WL_E2E_ROOT")
            if not root:
                ap.error("give the env file or set WL_E2E_ROOT")
            env_file = Layout(root).env_file
        if args.cmd == "down":
            if not os.path.exists(env_file):
                log(f"{env_file} does not exist; nothing to stop")
                return 0
            down_root(read_env_file(env_file)["WL_E2E_ROOT"], keep=args.keep)
            return 0
        env = read_env_file(env_file)
        if args.cmd == "selection-owner":
            print(selection_owner(env, args.selection))
        if args.cmd in ("stop-panel", "restart-panel"):
            stop_panel(env)
        if args.cmd in ("start-panel", "restart-panel"):
            start_panel(env)
        return 0
    except DesktopError as e:
        log(f"error: {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
