"""Downloads from pages in the real program, as a person meets them.

Each test starts `wrenlight` (see test_wrenlight.py) with a bookmark of a fixture page
and a download folder of its own (its XDG_DOWNLOAD_DIR), opens the bookmark in the
popover and clicks in the page with xdotool. The save dialog is GTK's own (no portal runs
on the test desktop) and is driven with the keyboard. What counts is what a person would
find: the dialog, the files in the download folder, the program's log and the desktop
notification (a stand-in notification service on the bus records it).
"""

import os
from urllib.parse import quote

import pytest

from fixture_server import download_bytes
from test_wrenlight import WRENLIGHT, bookmark, web_area, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import NotificationStandIn, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

DIALOG_TITLE = "Save Download"
# The links of /downloads.html, one under the other from the top of the page.
LINK_HEIGHT = 150
LINKS = {"download": 0, "new-window": 1, "save-link": 2}
# What /attachment sends unless told otherwise.
ATTACHMENT_BYTES = 65536
MARKER = ".wrenlight-download-"


class ProgramLog:
    """The program's log (its standard error, as no journal runs here) from now on."""

    def __init__(self, desktop):
        self.path = os.path.join(desktop.env["WL_E2E_LOGS"], "wrenlight.log")
        self.start = os.path.getsize(self.path) if os.path.exists(self.path) else 0

    def lines(self):
        if not os.path.exists(self.path):
            return []
        with open(self.path, "rb") as f:
            f.seek(self.start)
            text = f.read().decode("utf-8", "replace")
        # GLib's writer puts the domain and pid in front of each message.
        return [line[line.index("DEBUG: "):] for line in text.splitlines() if "DEBUG: " in line]

    def wait_for(self, prefix, timeout=30):
        return wait_until(lambda: [line for line in self.lines() if line.startswith(prefix)], timeout,
                          f"a log line starting {prefix!r}")[0]


def listing(folder):
    """Every entry of `folder` with its bytes and modification time, to see any change."""
    entries = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            entries[name] = (f.read(), os.stat(path).st_mtime_ns)
    return entries


def names(folder):
    return sorted(os.listdir(folder))


@pytest.fixture
def downloads(tmp_path):
    folder = tmp_path / "Downloads"
    folder.mkdir()
    return str(folder)


@pytest.fixture
def notifications(desktop):
    service = NotificationStandIn(desktop)
    yield service
    service.stop()


def dialogs_of(desktop, app):
    # By process, then by name: xdotool takes one pattern per search.
    return [w for w in desktop.find_windows(pid=app.proc.pid) if w.name == DIALOG_TITLE]


class Page:
    """The program showing one fixture page in its popover."""

    def __init__(self, desktop, wrenlight, downloads, address):
        self.desktop = desktop
        self.log = ProgramLog(desktop)
        self.app = wrenlight(bookmarks=[bookmark("downloads", "Downloads", desktop.url(address))],
                             download_folder=downloads)
        self.app.choose("Downloads", "Downloads")
        self.popover = self.app.popover()
        self.app.page_shown("downloads-page", self.popover)

    def click_link(self, link):
        area = web_area(self.popover)
        self.desktop.click(area.x + area.width // 2, area.y + LINKS[link] * LINK_HEIGHT + LINK_HEIGHT // 2)

    def dialogs(self):
        return dialogs_of(self.desktop, self.app)

    def wait_dialog(self, timeout=30):
        """The save dialog, once it has the keyboard (keys sent before would go astray)."""
        dialog = wait_until(self.dialogs, timeout, "the save dialog")[0]
        return wait_until(lambda: self.desktop.active_window() == dialog.id and dialog, timeout,
                          "the save dialog to be the active window")

    def wait_dialog_closed(self, timeout=20):
        wait_until(lambda: not self.dialogs(), timeout, "the save dialog to close")

    def wait_question(self, chooser, timeout=20):
        """The file chooser's question whether to replace a file, once it has the keyboard."""
        question = wait_until(lambda: self.other_windows(chooser), timeout,
                              "the question whether to replace the file")[0]
        return wait_until(lambda: self.desktop.active_window() == question.id and question, timeout,
                          "the question to be the active window")

    def other_windows(self, *known):
        """The program's windows besides the popover and the given ones (a question)."""
        skip = {self.popover} | {w.geometry for w in known}
        return [w for w in self.desktop.find_windows(pid=self.app.proc.pid)
                if w.geometry not in skip and w.geometry.width > 50 and w.name != DIALOG_TITLE]


def attachment_href(**query):
    return "/attachment" + ("?" + "&".join(f"{k}={v}" for k, v in query.items()) if query else "")


def page_address(page, href):
    return f"/{page}?href=" + quote(href, safe="")


# ---------------------------------------------------------------- no click, no download


@pytest.mark.parametrize("page", ["frame-download.html", "script-download.html", "refresh-download.html"])
def test_a_download_no_click_started_is_refused_and_writes_nothing(desktop, wrenlight, downloads, page):
    desktop.reset_fixture()
    log = ProgramLog(desktop)
    app = wrenlight(bookmarks=[bookmark("downloads", "Downloads", desktop.url("/" + page))],
                    download_folder=downloads)
    app.choose("Downloads", "Downloads")
    app.popover()
    wait_until(lambda: desktop.requests_for("/attachment"), 30, "the page to ask for the attachment")
    refused = log.wait_for("DEBUG: Download refused, no click started it: ")
    assert refused.endswith(desktop.url("/attachment")), refused
    desktop.screenshot(f"downloads-refused-{page.split('-')[0]}")

    # No dialog came up, and nothing was written where WebKit would save by itself (the
    # download folder, or home without one).
    assert not dialogs_of(desktop, app)
    assert names(downloads) == []
    assert not [n for n in os.listdir(desktop.env["HOME"]) if n.startswith(("report", ".report"))]
    assert not [line for line in log.lines() if "Download finished" in line]


# ---------------------------------------------------------------- a click asks


@pytest.mark.parametrize("link,href,saved_as", [
    ("download", attachment_href(), "report.pdf"),
    ("download", "/redirect?to=" + attachment_href(), "report.pdf"),
    ("new-window", attachment_href(), "report.pdf"),
    # WebKit keeps only the last part of a path and drops the leading dot; what is left is
    # offered as it is.
    ("download", attachment_href(name="..%2F.hidden%07 notes.pdf"), "hidden_ notes.pdf"),
    # Nothing usable is left of this one: the fallback name.
    ("download", attachment_href(name="...."), "download"),
    # <a download="saved page.html" href="/page.html">: a page saved rather than shown.
    ("save-link", attachment_href(), "saved page.html"),
], ids=["link", "link-that-redirects", "link-to-a-new-window", "unsafe-name", "empty-name", "download-link"])
def test_a_click_asks_in_the_download_folder_and_saves_the_whole_file(desktop, wrenlight, downloads,
                                                                     notifications, link, href, saved_as):
    page = Page(desktop, wrenlight, downloads, page_address("downloads.html", href))
    page.click_link(link)
    dialog = page.wait_dialog()
    desktop.screenshot(f"downloads-dialog-{saved_as.split('.')[0].replace(' ', '-')}")
    # Nothing is written while the user chooses.
    assert names(downloads) == []

    # Accepted as proposed: the name the dialog offered, in the folder it opened in.
    mark = notifications.mark()
    desktop.key("Return")
    page.wait_dialog_closed()
    target = os.path.join(downloads, saved_as)
    finished = page.log.wait_for("DEBUG: Download finished: ")
    assert finished == f"DEBUG: Download finished: {target}", (finished, dialog)
    assert names(downloads) == [saved_as]
    with open(target, "rb") as f:
        if link == "save-link":
            assert f.read().decode() == desktop.http_get("/page.html")[2]
        else:
            assert f.read() == download_bytes(ATTACHMENT_BYTES)

    note = notifications.notified(after=mark)
    assert (note["app_name"], note["summary"], note["body"]) == ("Wrenlight", "Download finished", target)


# ---------------------------------------------------------------- cancelling, replacing


def write_file(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def test_cancelling_the_dialog_cancels_the_download_and_leaves_the_folder_as_it_was(desktop, wrenlight,
                                                                                    downloads):
    write_file(downloads, "report.pdf", b"last year's report\n")
    write_file(downloads, "notes.txt", b"keep me\n")
    before = listing(downloads)
    page = Page(desktop, wrenlight, downloads, "/downloads.html")
    page.click_link("download")
    page.wait_dialog()

    desktop.key("Escape")
    page.wait_dialog_closed()
    page.log.wait_for(f"DEBUG: Download cancelled: {desktop.url('/attachment')}")
    assert listing(downloads) == before
    assert not [line for line in page.log.lines() if "Downloading" in line or "finished" in line]


def test_an_existing_file_is_replaced_only_once_the_dialog_asked_and_the_user_agreed(desktop, wrenlight,
                                                                                     downloads, notifications):
    write_file(downloads, "report.pdf", b"last year's report\n")
    before = listing(downloads)
    page = Page(desktop, wrenlight, downloads, "/downloads.html")
    target = os.path.join(downloads, "report.pdf")

    # Saving under the proposed name: GTK asks first. Declined, and then the whole dialog.
    page.click_link("download")
    chooser = page.wait_dialog()
    desktop.key("Return")
    question = page.wait_question(chooser)
    desktop.screenshot("downloads-replace-question")
    assert listing(downloads) == before
    desktop.key("Escape")
    wait_until(lambda: not page.other_windows(chooser), 20, "the question to close")
    # Back in the save dialog, which is still open.
    page.wait_dialog()
    assert listing(downloads) == before, question
    desktop.key("Escape")
    page.wait_dialog_closed()
    page.log.wait_for("DEBUG: Download cancelled: ")
    assert listing(downloads) == before

    # Agreed to: the complete download takes the old file's place.
    mark = notifications.mark()
    page.click_link("download")
    chooser = page.wait_dialog()
    desktop.key("Return")
    page.wait_question(chooser)
    desktop.key("alt+r")
    assert page.log.wait_for("DEBUG: Download finished: ") == f"DEBUG: Download finished: {target}"
    assert names(downloads) == ["report.pdf"]
    with open(target, "rb") as f:
        assert f.read() == download_bytes(ATTACHMENT_BYTES)
    assert notifications.notified(after=mark)["body"] == target


# ---------------------------------------------------------------- while it downloads, and failing


def test_a_download_is_written_under_a_temporary_name_until_it_is_complete(desktop, wrenlight, downloads):
    # Half at once, the rest after a while.
    page = Page(desktop, wrenlight, downloads, page_address("downloads.html", attachment_href(seconds=10)))
    page.click_link("download")
    page.wait_dialog()
    desktop.key("Return")
    page.wait_dialog_closed()

    under_way = wait_until(lambda: names(downloads), 20, "the download to be written")
    assert all(name.startswith(".report.pdf" + MARKER) for name in under_way), under_way
    target = os.path.join(downloads, "report.pdf")
    assert page.log.wait_for("DEBUG: Download finished: ", timeout=40) == f"DEBUG: Download finished: {target}"
    assert names(downloads) == ["report.pdf"]
    with open(target, "rb") as f:
        assert f.read() == download_bytes(ATTACHMENT_BYTES)
    # No notification service runs here: that is logged, and changes nothing else.
    page.log.wait_for("DEBUG: Notification not shown: ")


def test_a_failed_download_leaves_nothing_behind_and_says_so(desktop, wrenlight, downloads, notifications):
    # The connection ends halfway through.
    page = Page(desktop, wrenlight, downloads, page_address("downloads.html", attachment_href(fail=1)))
    page.click_link("download")
    page.wait_dialog()
    mark = notifications.mark()
    desktop.key("Return")
    target = os.path.join(downloads, "report.pdf")
    failed = page.log.wait_for("DEBUG: Download failed: ")
    assert failed.startswith(f"DEBUG: Download failed: {target}: "), failed
    assert names(downloads) == []
    note = notifications.notified(after=mark)
    assert (note["summary"], note["body"]) == ("Download failed", failed[len("DEBUG: Download failed: "):])
    assert not [line for line in page.log.lines() if "Download finished" in line]
