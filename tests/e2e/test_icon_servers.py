"""Icon downloads against hostile and broken servers: bodies far beyond the limit (announced
or not), responses that never end, addresses that are no web addresses, pictures that declare
gigantic sizes, and things that are no pictures at all.

Most tests drive the platform's own HTTP client and image decoder through
tests/e2e/programs/platform_probe (`fetch`, which also decodes what came back); the last
one gives the program itself bookmarks whose icons come from such servers. The fixture
server's endpoints for them are described in fixture_server.py; it logs how far each streamed
body got and whether the client went away first, which tells a client that stopped reading
from one that quietly read on.
"""

import itertools
import re
import uuid
from dataclasses import dataclass

import pytest

from test_downloads import ProgramLog
from test_platform_backend import folders, start_probe  # noqa: F401 (fixtures)
from test_wrenlight import bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import wait_until

# What a request may hold unless it says otherwise (platform::HttpRequest's default).
DEFAULT_LIMIT = 4 * 1024 * 1024
FLOOD = 64 * 1024 * 1024
TOO_LARGE = "The response is larger than {} bytes."
TIMED_OUT = "The request timed out."
# How much more memory a process may have needed at its peak while it fetched: a few
# limits' worth, far below one flood.
PROBE_GROWTH_KIB = 32 * 1024
PROGRAM_GROWTH_KIB = 64 * 1024
# The program's own time-out of an icon download, with room for a loaded machine.
PROGRAM_ICON_TIMEOUT = 60 + 60

_tags = itertools.count()


@dataclass(frozen=True)
class Fetched:
    status: int
    bytes: int | None
    image: str | None  # "WxH" of the picture decoded from the body
    error: str | None


def fetch(probe, url, limit=None, seconds=None, timeout=60):
    """Fetches `url` through the probe and waits for the answer. Also returns the position of
    the answer in the probe's output and that of the command's acknowledgement."""
    tag = f"f{next(_tags)}"
    words = ["fetch", tag, url]
    if limit is not None or seconds is not None:
        words.append(str(DEFAULT_LIMIT if limit is None else limit))
    if seconds is not None:
        words.append(str(seconds))
    start = probe.mark()
    probe.send(" ".join(words))
    m = probe.wait_line(rf"FETCHED {tag} status=(\d+) bytes=(\d+|-) image=(\S+) error=(.*)", timeout, after=start)
    dash = lambda text: None if text == "-" else text  # noqa: E731
    size = dash(m.group(2))
    return Fetched(int(m.group(1)), size and int(size), dash(m.group(3)), dash(m.group(4)))


def fetch_answer_position(probe, start):
    """(the acknowledgement's line, the answer's line) of the one fetch sent after `start`."""
    lines = probe.lines[start:]
    ack = next(i for i, line in enumerate(lines) if line == "OK fetch")
    answer = next(i for i, line in enumerate(lines) if line.startswith("FETCHED "))
    return ack, answer


def peak_kib(pid):
    """The most memory the process has held so far (its peak resident set)."""
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))


def fresh():
    """A query value no other request of the run has, so that caches and logs tell this
    test's requests apart."""
    return uuid.uuid4().hex


def requests_with(desktop, key):
    return [r for r in desktop.fixture_state()["requests"] if f"id={key}" in r["query"]]


def bodies_with(desktop, key):
    """How far each streamed body of the requests with `key` got, in the order they ended."""
    return [b for b in desktop.fixture_state()["bodies"] if f"id={key}" in b["query"]]


def body_log(desktop, key, timeout=30):
    """How far the body of the one request with `key` got, once its server has finished."""
    return wait_until(lambda: bodies_with(desktop, key), timeout, f"the server to finish the body of {key}")[-1]


# ---------------------------------------------------------------- the limit


def test_a_body_up_to_the_limit_arrives_whole_and_one_byte_more_fails(desktop, start_probe):
    probe = start_probe()
    table = [
        # (bytes sent, limit, whole)
        (0, 0, True),
        (1, 0, False),
        (1000, 1000, True),
        (1001, 1000, False),
        # Several reads' worth.
        (300000, 300000, True),
        (300001, 300000, False),
    ]
    want, got = [], []
    for size, limit, whole in table:
        for length in ("announced", "chunked"):
            url = desktop.url(f"/flood?bytes={size}&length={1 if length == 'announced' else 0}&id={fresh()}")
            answer = fetch(probe, url, limit)
            got.append((size, limit, length, answer.status, answer.bytes, answer.error))
            want.append((size, limit, length, 200, size if whole else None,
                         None if whole else TOO_LARGE.format(limit)))
    assert got == want


@pytest.mark.parametrize("length", ["announced", "chunked"])
def test_a_flood_is_refused_its_server_cut_off_and_little_of_it_kept(desktop, start_probe, length):
    probe = start_probe()
    before = peak_kib(probe.proc.pid)
    key = fresh()
    answer = fetch(probe, desktop.url(f"/flood?length={1 if length == 'announced' else 0}&id={key}"))
    assert answer == Fetched(200, None, None, TOO_LARGE.format(DEFAULT_LIMIT))
    # The client hung up rather than read the rest and throw it away.
    body = body_log(desktop, key)
    assert body["ended"] == "aborted" and body["sent"] < FLOOD, body
    assert peak_kib(probe.proc.pid) - before < PROBE_GROWTH_KIB
    # The connection it dropped is not used again: the next request is answered as usual.
    assert fetch(probe, desktop.url(f"/icon.png?id={fresh()}")).image == "16x16"


def test_a_response_that_never_ends_is_cut_off_by_the_time_out(desktop, start_probe):
    probe = start_probe()
    before = peak_kib(probe.proc.pid)
    key = fresh()
    start = probe.mark()
    probe.send(f"fetch endless {desktop.url(f'/trickle?every=0.05&bytes=4096&id={key}')} {DEFAULT_LIMIT} 5")
    # The server has started its body; meanwhile the probe answers commands as ever.
    wait_until(lambda: requests_with(desktop, key), 30, "the request for the endless body")
    assert probe.ask("popover-state", "POPOVER").startswith("POPOVER shown=0")
    m = probe.wait_line(r"FETCHED endless status=(\d+) bytes=(\S+) image=(\S+) error=(.*)", 60, after=start)
    assert (m.group(2), m.group(3), m.group(4)) == ("-", "-", TIMED_OUT)
    body = body_log(desktop, key)
    assert body["ended"] == "aborted", body
    assert peak_kib(probe.proc.pid) - before < PROBE_GROWTH_KIB


# ---------------------------------------------------------------- addresses


def test_only_web_addresses_are_fetched(desktop, start_probe):
    probe = start_probe()
    for url in [
        "file:///etc/hostname",
        "ftp://127.0.0.1/icon.png",
        "data:image/png;base64,iVBORw0KGgo=",
        "about:blank",
        "http:///icon.png",
        "icon.png",
    ]:
        start = probe.mark()
        assert fetch(probe, url) == Fetched(0, None, None, f"unsupported URL: {url}")
        # Answered later, never from inside the call that asked.
        ack, answer = fetch_answer_position(probe, start)
        assert ack < answer, (url, probe.lines[start:])


def test_a_web_address_in_capitals_is_fetched(desktop, start_probe):
    probe = start_probe()
    url = re.sub(r"^http:", "HTTP:", desktop.url(f"/icon.png?id={fresh()}"))
    assert fetch(probe, url).image == "16x16"


# ---------------------------------------------------------------- the cache


def test_a_fetched_icon_is_served_from_the_cache_on_the_next_run(desktop, start_probe):
    key = fresh()
    url = desktop.url(f"/icon.png?rgb=1ca830&id={key}")
    first = start_probe()
    icon = fetch(first, url)
    assert (icon.status, icon.image, icon.error) == (200, "16x16", None) and icon.bytes > 0
    assert len(requests_with(desktop, key)) == 1
    assert first.stop() == 0

    again = fetch(start_probe(), url)
    assert again == icon
    assert len(requests_with(desktop, key)) == 1


@pytest.mark.parametrize("path, cut_limit, cut_seconds", [
    # A chunked body cut off by the limit...
    ("/flood?length=0&bytes=200000", 100000, None),
    # ...and one cut off by the time-out, four seconds long in all.
    ("/trickle?seconds=4&every=0.1&bytes=100", None, 1),
], ids=["limit", "time-out"])
def test_a_body_cut_off_is_never_served_from_the_cache(desktop, start_probe, path, cut_limit, cut_seconds):
    key = fresh()
    url = desktop.url(f"{path}&id={key}")
    first = start_probe()
    cut = fetch(first, url, cut_limit, cut_seconds)
    assert cut.bytes is None and cut.error in (TOO_LARGE.format(cut_limit), TIMED_OUT), cut
    # Asked again, the server is asked again, and the whole body comes.
    whole = fetch(first, url, DEFAULT_LIMIT, 60)
    assert (whole.status, whole.error) == (200, None), whole
    assert len(requests_with(desktop, key)) == 2
    bodies = wait_until(lambda: len(found := bodies_with(desktop, key)) == 2 and found, 30,
                        "the server to finish both bodies")
    assert (bodies[-1]["ended"], bodies[-1]["sent"]) == ("complete", whole.bytes)
    assert first.stop() == 0
    # What the cache keeps, for the next run too, is the whole body.
    assert fetch(start_probe(), url) == whole
    assert len(requests_with(desktop, key)) == 2


# ---------------------------------------------------------------- decoding


def test_pictures_beyond_4096_pixels_a_side_are_refused_and_drawings_fitted(desktop, start_probe):
    probe = start_probe()
    table = [
        ("/icon.png", "16x16"),
        ("/picture.png?width=4096&height=1", "4096x1"),
        ("/picture.png?width=1&height=4096", "1x4096"),
        ("/picture.png?width=4097&height=1", None),
        ("/picture.png?width=1&height=4097", None),
        # 30000 by 30000 in its header, a few hundred bytes in all: decoded, gigabytes.
        ("/huge.png", None),
        ("/not-an-image", None),
        ("/drawing.svg", "24x24"),
        # A drawing has no pixels of its own: it is drawn at the largest size that fits.
        ("/drawing.svg?width=30000&height=15000", "4096x2048"),
    ]
    got, growth = [], {}
    for path, image in table:
        before = peak_kib(probe.proc.pid)
        answer = fetch(probe, desktop.url(path + ("&" if "?" in path else "?") + f"id={fresh()}"))
        assert (answer.status, answer.error) == (200, None) and answer.bytes > 0, (path, answer)
        got.append((path, answer.image))
        if image is None:
            growth[path] = peak_kib(probe.proc.pid) - before
    assert got == table
    # A refused picture got no memory for its pixels either.
    assert max(growth.values()) < PROBE_GROWTH_KIB, growth


# ---------------------------------------------------------------- the program


def test_hostile_icon_servers_leave_the_program_answering_and_small(desktop, wrenlight):
    hold = fresh()
    keys = {}

    def icon(title, path):
        keys[title] = fresh()
        return path + ("&" if "?" in path else "?") + f"id={keys[title]}"

    # HTTP keeps two connections to a server at most: the floods, which take both of theirs for
    # a while, come from the second port, the rest from the first.
    icons = {
        # Never ends: only the download's own time-out ends it.
        "Endless Icon": desktop.url(icon("Endless Icon", "/trickle")),
        # Both held until the program is up, so that its memory can be read before them.
        "Announced Flood": desktop.other_url(icon("Announced Flood", f"/flood?hold={hold}")),
        "Chunked Flood": desktop.other_url(icon("Chunked Flood", f"/flood?length=0&hold={hold}")),
        "No Picture": desktop.url(icon("No Picture", "/not-an-image")),
        "Huge Picture": desktop.url(icon("Huge Picture", "/huge.png")),
        "Fine Picture": desktop.url(icon("Fine Picture", "/icon.png?rgb=e0201c")),
    }
    ids = {title: str(uuid.uuid4()).upper() for title in icons}
    log = ProgramLog(desktop)
    app = wrenlight(bookmarks=[bookmark(ids[title], title, desktop.url("/page.html"), isAddedToMenuBar=True,
                                        iconURL=url) for title, url in icons.items()])

    def items():
        shown = desktop.items_by_id()
        return {title: shown["wrenlight-" + i] for title, i in ids.items()} if all(
            "wrenlight-" + i in shown for i in ids.values()) else None

    items = wait_until(items, 30, "every bookmark's item on the watcher")
    wait_until(lambda: all(requests_with(desktop, key) for key in keys.values()), 30, "every icon asked for")

    def menu_answers():
        # Over the bus, within its usual time-out, however the downloads go.
        titles = [node.text for node in app.menu().root().children]
        assert set(icons) <= set(titles), titles

    menu_answers()
    before = peak_kib(app.proc.pid)
    desktop.http_get(f"/release?key={hold}")
    for title in ("Announced Flood", "Chunked Flood"):
        log.wait_for(f"DEBUG: Icon load error for {title}: {TOO_LARGE.format(DEFAULT_LIMIT)}", 60)
        body = body_log(desktop, keys[title])
        assert body["ended"] == "aborted" and body["sent"] < FLOOD, (title, body)
    wait_until(lambda: items["Fine Picture"].get("IconPixmap"), 30, "the fine picture on its item")
    menu_answers()
    assert peak_kib(app.proc.pid) - before < PROGRAM_GROWTH_KIB

    # The endless one still runs until its time-out; the program answers all the while.
    assert not bodies_with(desktop, keys["Endless Icon"])
    menu_answers()
    log.wait_for(f"DEBUG: Icon load error for Endless Icon: {TIMED_OUT}", PROGRAM_ICON_TIMEOUT)
    assert body_log(desktop, keys["Endless Icon"])["ended"] == "aborted"
    menu_answers()
    assert peak_kib(app.proc.pid) - before < PROGRAM_GROWTH_KIB

    # Each failed one keeps what its item had: nothing, as it never had a picture; the items
    # stay, with their titles.
    for title, item in items.items():
        props = item.properties()
        assert props["ToolTip"][2] == title
        assert bool(props["IconPixmap"]) == (title == "Fine Picture"), (title, props["IconPixmap"][:1])
