#!/usr/bin/python3
"""The HTTP server behind the end-to-end tests' web pages.

Two listeners on 127.0.0.1 share one state: a page from the second port is
cross-origin to a page from the first, which is what the media page's iframe
needs. Ports are picked by the kernel and written, with what media could be
made, to the ports file once both listeners accept connections.

Pages (templates in fixtures/):
  /, /page.html       "Wrenlight Fixture Page", links to the second page
  /second.html        "Wrenlight Second Page", for back and forward
  /edit-keys.html     an editor with its own undo, redo, select-all, cut, copy and
                      paste, and a plain text area; reports frame "edit-keys"
  /notify.html        "Wrenlight Chat Page": a press asks for ?ask= (notifications,
                      camera, microphone, both, location) and reports frame
                      "notify" with the answer; allowed notifications show one
                      message, which a second press closes; the message's click
                      and close events are reported too
  /unread.html        a mail page that titles itself with each text queued on the
                      /command channel ?channel= ("unread"); reports that frame
  /escape.html        a dialog of the page's own that Escape closes (the key then
                      used); reports frame "escape"
  /ua.html            the request's User-Agent in the title and the body
  /set-cookie.html    sets wl_fixture (or ?name=) to ?value= with a year's Max-Age
  /cookies.html       the Cookie header the request came with
  /media.html         looping <audio>, <video> (when one could be encoded) and a
                      cross-origin <iframe> with its own <audio>; all muted, as
                      only muted media may start by themselves in WebKit by
                      default, unless ?muted=0
  /slow.html?seconds= headers at once, the body after that many seconds (<= 120)
  /spin.html          "Wrenlight Spin Page": a press anywhere on it (or, with
                      ?start=load, its load) starts `for (;;) {}`; it reports
                      frame "spin" with state=loaded, then state=spinning
  /hog.html           "Wrenlight Memory Hog Page": keeps ?step= MB (16) more every
                      ?every= ms (200) up to ?max= MB (512); reports frame "hog"
  /ticker.html        "Wrenlight Ticker Page": a timer every 10 ms; reports frame
                      ?frame= ("ticker") with visibility (document.visibilityState)
                      and ticks on load and on every change of its visibility
  /icon.png           a 16x16 PNG with an ETag and a one-hour Cache-Control; ?rgb=rrggbb
                      for one of that solid colour
  /attachment         ?bytes=N (default 65536) of download_bytes(N) as
                      `Content-Disposition: attachment; filename="report.pdf"`
                      (?name= another name, sent as filename*=UTF-8''...);
                      ?seconds=S sends the first half, waits S seconds, then the
                      rest; ?fail=1 closes the connection after the first half
  /redirect?to=PATH   a 302 to PATH
  /downloads.html     a page whose big link (#download) leads to ?href= (the
                      attachment by default); #new-window is the same link with
                      target=_blank; #save-link saves /page.html (a `download`
                      link)
  /frame-download.html  an <iframe> whose src is ?href= (the attachment)
  /script-download.html a script that sends the page to ?href= on load
  /refresh-download.html a meta refresh to ?href=
  /signin-app.html    "Wrenlight Sign-in App": a click opens /signin-popup.html as
                      ?how= says (features: a named popup 420 by 520, the default;
                      name; blank; noopener) and takes its postMessage; reports
                      frame "signin-app" (state, user, cookie)
  /signin-popup.html  "Wrenlight Sign-in Page": reports frame "signin-popup"
                      (opener, width, height, name, typed); a click sets a session
                      cookie, posts to the opener and closes the window
Hostile and broken servers, for downloads of icons (each cacheable for an hour
unless said otherwise; ?hold=KEY makes one wait, before its headers, until
/release?key=KEY, two minutes at most):
  /trickle            a chunked body that never ends: ?bytes= (1024) every
                      ?every= seconds (0.2), ending only after ?seconds= (600)
  /flood              ?bytes= (64 MiB) of zeros as fast as they go, with a
                      Content-Length, or chunked without one with ?length=0
  /not-an-image       an HTML page sent as image/png
  /picture.png        a PNG of ?width= by ?height= (16) pixels, not cacheable
  /huge.png           a tiny PNG whose header declares 30000 by 30000 pixels
  /drawing.svg        an SVG declaring ?width= by ?height= (24) pixels
Test endpoints:
  /report?frame=...   what a media page reports about its elements
  /state              JSON: the latest report per frame, every report per frame
                      in order (`history`, for a page that reports twice at once),
                      the request log, and
                      how far each streamed body got (`bodies`: path, query,
                      bytes sent, ended "complete" or "aborted" by the client)
  /release?key=KEY    lets the responses held with ?hold=KEY go on
  /command?channel=C&push=TEXT  queues TEXT for the pages listening on channel C
  /command?channel=C&after=N    the text queued after the first N as JSON
                      {"index": N + 1, "text": ...}, waiting up to a minute for
                      it ({"index": N, "text": null} if none came): how a test
                      tells a page what to do next (fixtures/unread.html)
  /reset              clears all of it (and releases every held response)
"""

import argparse
import html
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import wave
import math
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
LOG_LIMIT = 2000


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.frames = {}
        self.history = {}
        self.requests = []
        self.bodies = []
        self.gates = {}
        self.commands = {}
        self.command_queued = threading.Condition(self.lock)

    def push_command(self, channel, text):
        with self.lock:
            self.commands.setdefault(channel, []).append(text)
            self.command_queued.notify_all()
            return len(self.commands[channel])

    def next_command(self, channel, after, timeout=60):
        with self.lock:
            self.command_queued.wait_for(lambda: len(self.commands.get(channel, [])) > after, timeout)
            queued = self.commands.get(channel, [])
            return (after + 1, queued[after]) if len(queued) > after else (after, None)

    def report(self, params):
        frame = params.pop("frame", "main")
        with self.lock:
            previous = self.frames.get(frame, {})
            params["reports"] = previous.get("reports", 0) + 1
            params["at"] = time.time()
            self.frames[frame] = params
            reports = self.history.setdefault(frame, [])
            reports.append(params)
            del reports[:-LOG_LIMIT]

    def log_request(self, entry):
        with self.lock:
            self.requests.append(entry)
            del self.requests[:-LOG_LIMIT]

    def log_body(self, entry):
        with self.lock:
            self.bodies.append(entry)
            del self.bodies[:-LOG_LIMIT]

    def gate(self, key):
        with self.lock:
            return self.gates.setdefault(key, threading.Event())

    def snapshot(self):
        with self.lock:
            return {"frames": json.loads(json.dumps(self.frames)),
                    "history": json.loads(json.dumps(self.history)), "requests": list(self.requests),
                    "bodies": list(self.bodies), "now": time.time()}

    def reset(self):
        with self.lock:
            self.frames.clear()
            self.history.clear()
            self.requests.clear()
            self.bodies.clear()
            gates, self.gates = self.gates, {}
            self.commands.clear()
            self.command_queued.notify_all()
        for gate in gates.values():
            gate.set()


def make_wav(path, seconds=2.0, rate=22050, freq=440.0):
    frames = bytearray()
    for n in range(int(seconds * rate)):
        frames += struct.pack("<h", int(6000 * math.sin(2 * math.pi * freq * n / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def make_webm(path):
    """Encodes a short VP8 clip with GStreamer; False when that is not possible."""
    tool = shutil.which("gst-launch-1.0")
    if tool is None:
        return False
    # Two minutes at ten frames a second: longer than any test watches it, as
    # WebKit here (no GL video sink) stalls at the seek that loops a clip.
    argv = [tool, "-q", "videotestsrc", "num-buffers=1200", "pattern=ball", "!",
            "video/x-raw,width=160,height=120,framerate=10/1", "!", "vp8enc", "deadline=1", "!",
            "webmmux", "!", "filesink", f"location={path}"]
    try:
        subprocess.run(argv, check=True, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except (subprocess.SubprocessError, OSError) as e:
        print(f"fixture-server: no video: {e}", file=sys.stderr)
        return False
    return os.path.getsize(path) > 0


def make_png(width=16, height=16, rgb=(0x2A, 0x7F, 0xFF)):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def make_huge_png_header(width=30000, height=30000):
    """A PNG whose header declares `width` by `height` pixels, followed by the first few rows
    only: a few hundred bytes that a decoder would make gigabytes of."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    # The data of four rows, flushed but not finished: the rest of the picture never comes.
    packer = zlib.compressobj()
    rows = packer.compress((b"\x00" + b"\x7f" * (3 * width)) * 4) + packer.flush(zlib.Z_SYNC_FLUSH)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", rows) + chunk(b"IEND", b""))


def _number(query, name, default, least, most, kind=int):
    try:
        return max(least, min(kind(query.get(name, default)), most))
    except ValueError:
        return default


def download_bytes(size):
    """What /attachment sends: a PDF-like header, then numbered lines, cut to `size` bytes, so
    that a file holding a part of it, or parts out of order, never compares equal."""
    head = b"%PDF-1.4\n% Wrenlight download fixture\n"
    lines = b"".join(b"%08d wrenlight download line\n" % n for n in range(size // 30 + 2))
    return (head + lines)[:size]


class Handler(BaseHTTPRequestHandler):
    server_version = "WrenlightFixture/1"
    protocol_version = "HTTP/1.1"

    # Set on the class by serve().
    state = None
    work_dir = None
    other_origin = None
    video = ""
    icon = b""

    def log_message(self, fmt, *args):
        sys.stderr.write("fixture-server: %s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self.do_GET(head=True)

    def do_GET(self, head=False):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        path = url.path
        if path != "/report":
            self.state.log_request({
                "path": path, "query": url.query, "port": self.server.server_address[1],
                "user_agent": self.headers.get("User-Agent", ""), "cookie": self.headers.get("Cookie", ""),
                "if_none_match": self.headers.get("If-None-Match", ""), "time": time.time(),
            })
        self.head_only = head
        route = {
            "/": self.page, "/page.html": self.page, "/second.html": self.page, "/open-window.html": self.page,
            "/post-window.html": self.page, "/signin-app.html": self.page, "/signin-popup.html": self.page,
            "/empty-title.html": self.page, "/untitled.html": self.page, "/echo": lambda path, query: self.echo(),
            "/edit-keys.html": self.page, "/notify.html": self.page,
            "/ua.html": self.ua, "/set-cookie.html": self.set_cookie, "/cookies.html": self.cookies,
            "/media.html": self.media, "/frame-media.html": self.frame_media, "/media-report.js": self.script,
            "/slow.html": self.slow, "/spin.html": self.spin, "/hog.html": self.hog, "/ticker.html": self.ticker,
            "/icon.png": self.icon_png,
            "/trickle": self.trickle, "/flood": self.flood, "/not-an-image": self.not_an_image,
            "/picture.png": self.picture, "/huge.png": self.huge_png, "/drawing.svg": self.drawing,
            "/release": self.release,
            "/command": self.page_command, "/unread.html": self.page, "/escape.html": self.page,
            "/attachment": self.attachment, "/redirect": self.redirect,
            "/downloads.html": self.download_page, "/frame-download.html": self.download_page,
            "/script-download.html": self.download_page, "/refresh-download.html": self.download_page,
            "/report": self.report, "/state": self.state_json, "/reset": self.reset,
        }.get(path)
        if route is not None:
            route(path, query)
        elif path.startswith("/media/"):
            self.media_file(path[len("/media/"):])
        else:
            self.send_body(404, "text/plain", b"not found\n")

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        length = _number(self.headers, "Content-Length", 0, 0, 1024 * 1024)
        body = self.rfile.read(length).decode("utf-8", "replace")
        self.state.log_request({
            "path": url.path, "query": url.query, "port": self.server.server_address[1],
            "method": "POST", "body": body,
            "user_agent": self.headers.get("User-Agent", ""), "cookie": self.headers.get("Cookie", ""),
            "if_none_match": "", "time": time.time(),
        })
        self.head_only = False
        if url.path == "/echo":
            self.echo(body)
        else:
            self.send_body(404, "text/plain", b"not found\n")

    # --- helpers

    def send_body(self, status, ctype, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if not self.head_only:
            self.wfile.write(body)

    def template(self, name, **values):
        with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
            text = f.read()
        values.setdefault("OTHER", self.other_origin)
        return re.sub(r"\{\{(\w+)\}\}", lambda m: values.get(m.group(1), ""), text).encode()

    def send_page(self, name, headers=(), **values):
        self.send_body(200, "text/html; charset=utf-8", self.template(name, **values),
                       [("Cache-Control", "no-store"), *headers])

    # --- pages

    def page(self, path, query):
        self.send_page("page.html" if path == "/" else path.lstrip("/"))

    def echo(self, body=None):
        """What was sent, in the title and the page: "POST <body>" for a post, "GET" for a
        plain fetch of the address."""
        said = html.escape(self.command if body is None else f"{self.command} {body}")
        page = (f'<!DOCTYPE html><html><head><meta charset="utf-8"><title>{said}</title></head>'
                f'<body><h1>Echo</h1><pre id="echo">{said}</pre></body></html>')
        self.send_body(200, "text/html; charset=utf-8", page.encode(), [("Cache-Control", "no-store")])

    def ua(self, path, query):
        self.send_page("ua.html", UA=html.escape(self.headers.get("User-Agent", "")))

    def set_cookie(self, path, query):
        name = query.get("name", "wl_fixture")
        value = query.get("value", "persisted")
        cookie = f"{name}={value}; Max-Age=31536000; Path=/; SameSite=Lax"
        self.send_page("set-cookie.html", headers=[("Set-Cookie", cookie)],
                       COOKIE_NAME=html.escape(name), COOKIE_VALUE=html.escape(value))

    def cookies(self, path, query):
        self.send_page("cookies.html", COOKIES=html.escape(self.headers.get("Cookie", "") or "none"))

    def media(self, path, query):
        video = ""
        if self.video:
            video = ('<video id="video" src="/media/clip.webm" loop autoplay muted playsinline '
                     'width="160" height="120"></video>')
        # Muted by default: WebKit's default autoplay policy lets only silent
        # media start on their own. ?muted=0 is for a view that allows sound.
        muted = "" if query.get("muted") == "0" else " muted"
        self.send_page("media.html", VIDEO=video, MUTED=muted, FRAME_QUERY="" if muted else "?muted=0")

    def frame_media(self, path, query):
        self.send_page("frame-media.html", MUTED="" if query.get("muted") == "0" else " muted")

    def script(self, path, query):
        with open(os.path.join(FIXTURES, "media-report.js"), "rb") as f:
            self.send_body(200, "text/javascript", f.read(), [("Cache-Control", "no-store")])

    def slow(self, path, query):
        seconds = min(float(query.get("seconds", "30")), 120.0)
        body = b"<!DOCTYPE html><html><head><title>Wrenlight Slow Page</title></head><body>late</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        time.sleep(seconds)
        if not self.head_only:
            self.wfile.write(body)

    def attachment(self, path, query):
        size = max(0, min(int(query.get("bytes", "65536")), 64 * 1024 * 1024))
        body = download_bytes(size)
        name = query.get("name", "report.pdf")
        if name.isascii() and '"' not in name and "\\" not in name:
            disposition = f'attachment; filename="{name}"'
        else:
            disposition = "attachment; filename*=UTF-8''" + urllib.parse.quote(name, safe="")
        self.send_response(200)
        self.send_header("Content-Type", "application/pdf")
        self.send_header("Content-Disposition", disposition)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.head_only:
            return
        half = len(body) // 2
        self.wfile.write(body[:half])
        self.wfile.flush()
        if query.get("fail") == "1":
            # Fewer bytes than announced, then the end of the connection: a broken download.
            self.close_connection = True
            self.connection.shutdown(2)
            return
        time.sleep(min(float(query.get("seconds", "0")), 120.0))
        self.wfile.write(body[half:])

    def redirect(self, path, query):
        self.send_body(302, "text/plain", b"", [("Location", query.get("to", "/attachment")),
                                                  ("Cache-Control", "no-store")])

    def download_page(self, path, query):
        self.send_page(path.lstrip("/"), HREF=html.escape(query.get("href", "/attachment"), quote=True))

    def spin(self, path, query):
        start = "load" if query.get("start") == "load" else "click"
        prompt = "Spinning starts once loaded." if start == "load" else "Press anywhere to spin."
        self.send_page("spin.html", START=start, PROMPT=prompt)

    def hog(self, path, query):
        def number(name, default, most):
            try:
                return str(max(1, min(int(query.get(name, default)), most)))
            except ValueError:
                return str(default)

        self.send_page("hog.html", STEP=number("step", 16, 256), EVERY=number("every", 200, 10000),
                       MAX=number("max", 512, 2048))

    def ticker(self, path, query):
        frame = query.get("frame", "ticker")
        self.send_page("ticker.html", FRAME=frame if re.fullmatch(r"[\w-]{1,40}", frame) else "ticker")

    def icon_png(self, path, query):
        icon = self.icon
        if re.fullmatch(r"[0-9a-fA-F]{6}", query.get("rgb", "")):
            icon = make_png(rgb=bytes.fromhex(query["rgb"]))
        etag = '"%08x"' % zlib.crc32(icon)
        headers = [("ETag", etag), ("Cache-Control", "max-age=3600")]
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_body(200, "image/png", icon, headers)

    # --- hostile and broken servers

    def hold(self, query):
        key = query.get("hold")
        if key:
            self.state.gate(key).wait(120)

    def stream_body(self, path, query, pieces, length=None):
        """Sends what `pieces` yields as a cacheable body, with a Content-Length of `length`, or
        chunked without one; logs how much went out, and whether the client went first."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Cache-Control", "max-age=3600")
        if length is None:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(length))
        sent, ended = 0, "complete"
        try:
            self.end_headers()
            if not self.head_only:
                for piece in pieces:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if length is None else piece)
                    sent += len(piece)
                if length is None:
                    self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            ended = "aborted"
            self.close_connection = True
        self.state.log_body({"path": path, "query": urllib.parse.urlencode(query), "sent": sent, "ended": ended,
                             "time": time.time()})

    def trickle(self, path, query):
        size = _number(query, "bytes", 1024, 1, 1 << 20)
        every = _number(query, "every", 0.2, 0.01, 10.0, float)
        seconds = _number(query, "seconds", 600.0, 0.0, 600.0, float)

        def pieces():
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                yield b"t" * size
                time.sleep(every)

        self.hold(query)
        self.stream_body(path, query, pieces())

    def flood(self, path, query):
        total = _number(query, "bytes", 64 << 20, 0, 256 << 20)
        block = b"\0" * 65536

        def pieces():
            for offset in range(0, total, len(block)):
                yield block[:total - offset]

        self.hold(query)
        self.stream_body(path, query, pieces(), length=None if query.get("length") == "0" else total)

    def not_an_image(self, path, query):
        self.send_body(200, "image/png", b"<!DOCTYPE html><title>No picture</title><p>Not a picture at all.\n",
                       [("Cache-Control", "max-age=3600")])

    def picture(self, path, query):
        width = _number(query, "width", 16, 1, 1 << 16)
        height = _number(query, "height", 16, 1, max(1, (1 << 24) // width))
        self.send_body(200, "image/png", make_png(width, height), [("Cache-Control", "no-store")])

    def huge_png(self, path, query):
        self.send_body(200, "image/png", make_huge_png_header(), [("Cache-Control", "max-age=3600")])

    def drawing(self, path, query):
        width = _number(query, "width", 24, 1, 1 << 20)
        height = _number(query, "height", 24, 1, 1 << 20)
        svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 24 24">'
               '<circle cx="12" cy="12" r="10" fill="#2a7fff"/></svg>\n')
        self.send_body(200, "image/svg+xml", svg.encode(), [("Cache-Control", "no-store")])

    def release(self, path, query):
        self.state.gate(query.get("key", "")).set()
        self.send_body(200, "text/plain", b"released\n", [("Cache-Control", "no-store")])

    def media_file(self, name):
        types = {"tone.wav": "audio/wav", "clip.webm": "video/webm"}
        file = os.path.join(self.work_dir, name)
        if name not in types or not os.path.exists(file):
            self.send_body(404, "text/plain", b"not found\n")
            return
        with open(file, "rb") as f:
            data = f.read()
        # GStreamer's HTTP source asks for ranges and treats a plain 200 to a
        # range request as a server that cannot seek, which breaks looping.
        m = re.fullmatch(r"bytes=(\d*)-(\d*)", self.headers.get("Range", ""))
        if m and (m.group(1) or m.group(2)):
            if m.group(1):
                start = int(m.group(1))
                end = int(m.group(2)) if m.group(2) else len(data) - 1
            else:
                start, end = max(0, len(data) - int(m.group(2))), len(data) - 1
            end = min(end, len(data) - 1)
            if start > end:
                self.send_body(416, "text/plain", b"", [("Content-Range", f"bytes */{len(data)}")])
                return
            self.send_body(206, types[name], data[start:end + 1],
                           [("Accept-Ranges", "bytes"), ("Content-Range", f"bytes {start}-{end}/{len(data)}")])
            return
        self.send_body(200, types[name], data, [("Accept-Ranges", "bytes")])

    # --- test endpoints

    def report(self, path, query):
        self.state.report(query)
        self.send_body(204, "text/plain", b"", [("Access-Control-Allow-Origin", "*"), ("Cache-Control", "no-store")])

    def page_command(self, path, query):
        channel = query.get("channel", "")
        if "push" in query:
            body = {"index": self.state.push_command(channel, query["push"])}
        else:
            index, text = self.state.next_command(channel, _number(query, "after", 0, 0, 1 << 30))
            body = {"index": index, "text": text}
        self.send_body(200, "application/json", json.dumps(body).encode(), [("Cache-Control", "no-store")])

    def state_json(self, path, query):
        body = json.dumps(self.state.snapshot(), indent=1).encode()
        self.send_body(200, "application/json", body, [("Cache-Control", "no-store")])

    def reset(self, path, query):
        self.state.reset()
        self.send_body(200, "text/plain", b"reset\n", [("Cache-Control", "no-store")])


def serve(work_dir, ports_file):
    os.makedirs(work_dir, exist_ok=True)
    make_wav(os.path.join(work_dir, "tone.wav"))
    video = "webm" if make_webm(os.path.join(work_dir, "clip.webm")) else ""

    Handler.state = State()
    Handler.work_dir = work_dir
    Handler.video = video
    Handler.icon = make_png()
    first = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    second = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    first.daemon_threads = second.daemon_threads = True
    Handler.other_origin = f"http://127.0.0.1:{second.server_address[1]}"
    threading.Thread(target=second.serve_forever, daemon=True).start()

    info = {"port": first.server_address[1], "port2": second.server_address[1], "video": video}
    tmp = ports_file + ".tmp"
    with open(tmp, "w") as f:
        json.dump(info, f)
    os.replace(tmp, ports_file)
    print(f"fixture-server: listening on {info}", file=sys.stderr, flush=True)
    first.serve_forever()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ports-file", required=True)
    ap.add_argument("--work-dir", required=True, help="where the generated media go")
    args = ap.parse_args()
    serve(args.work_dir, args.ports_file)


# ---------------------------------------------------------------- the way out, closed
#
# The test desktop names this server as the proxy for everything but the loopback address
# (see closed_proxy_environment in desktop.py), so a request meant for the internet (the
# favicon service, a default bookmark's site) arrives here instead. It is logged with path
# "proxy", the method and the target it asked for ("host:443" for HTTPS), and refused, so the
# program sees a failed request at once, as it would with no network.

_PROXY_REFUSAL = b"the test desktop has no way out\n"
_ABSOLUTE_TARGET = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*://")


def _refuse_proxy_request(handler):
    handler.state.log_request({
        "path": "proxy", "method": handler.command, "target": handler.path,
        "query": "", "port": handler.server.server_address[1],
        "user_agent": handler.headers.get("User-Agent", ""), "cookie": "", "if_none_match": "",
        "time": time.time(),
    })
    handler.close_connection = True
    handler.send_response(403)
    handler.send_header("Content-Type", "text/plain")
    handler.send_header("Content-Length", str(len(_PROXY_REFUSAL)))
    handler.send_header("Connection", "close")
    handler.end_headers()
    if handler.command != "HEAD":
        handler.wfile.write(_PROXY_REFUSAL)


def _serve_or_refuse(route):
    def handle(self, *args, **kwargs):
        if _ABSOLUTE_TARGET.match(self.path):
            _refuse_proxy_request(self)
            return
        route(self, *args, **kwargs)

    return handle


Handler.do_GET = _serve_or_refuse(Handler.do_GET)
Handler.do_HEAD = _serve_or_refuse(Handler.do_HEAD)
Handler.do_POST = _serve_or_refuse(Handler.do_POST)
Handler.do_CONNECT = _refuse_proxy_request


if __name__ == "__main__":
    main()
