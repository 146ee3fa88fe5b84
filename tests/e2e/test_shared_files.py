"""The bookmarks file shared with other programs, as users share it: `bookmarks.json` a symbolic
link into a folder a sync tool keeps (Syncthing, Nextcloud), replaced by that tool when the
other machine changed something, and a save that fails while that folder is gone.

What counts is what the user meets: the tray menu listing what came in, the file (and the
link) after the program's own next change, and the desktop notifications (a stand-in
notification service records them).
"""

import json
import os

import pytest

from test_wrenlight import WRENLIGHT, bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import NotificationStandIn, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

@pytest.fixture(scope="module")
def notifications(desktop):
    service = NotificationStandIn(desktop)
    yield service
    service.stop()


def write_as_a_sync_tool_does(path, bookmarks):
    """A new file beside the old one, renamed over it."""
    temporary = os.path.join(os.path.dirname(path), ".syncthing.bookmarks.json.tmp")
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump({"bookmarks": bookmarks}, f)
    os.rename(temporary, path)


def read(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)["bookmarks"]


def pinned_titles(app):
    """The pinned bookmarks the tray menu lists: the entries with an "Open in System Browser"
    in their submenu."""
    root = app.menu().root()
    return [c.text for c in root.children if any(s.text == "Open in System Browser" for s in c.children)]


class Synced:
    """The program with its bookmarks file a link into a synced folder elsewhere."""

    def __init__(self, desktop, wrenlight, tmp_path):  # noqa: F811
        self.synced = str(tmp_path / "Sync")
        os.makedirs(self.synced)
        self.target = os.path.join(self.synced, "bookmarks.json")
        with open(self.target, "w", encoding="utf-8") as f:
            json.dump({"bookmarks": [
                bookmark("mine", "Mine", desktop.url("/page.html"), isAddedToMenuBar=True),
                bookmark("other", "Other", desktop.url("/second.html")),
            ]}, f)

        def link(path):
            os.symlink(self.target, path)

        self.app = wrenlight(prepare=link)
        self.link = self.app.bookmarks_file
        self.item = desktop.wait_for_item("wrenlight-mine", timeout=30)

    def change_in_the_program(self, entry="Reload on Every Open"):
        """One change made as a user makes it: in the bookmark's own tray icon's menu."""
        self.item.menu().click(entry)


@pytest.fixture
def synced(desktop, wrenlight, tmp_path):  # noqa: F811
    return Synced(desktop, wrenlight, tmp_path)


def test_a_save_goes_through_the_link_which_stays_a_link(synced):
    synced.change_in_the_program()
    wait_until(lambda: read(synced.target)[0]["shouldReloadOnOpen"], 30, "the change in the synced file")
    assert os.path.islink(synced.link)
    assert os.readlink(synced.link) == synced.target
    # Nothing of the save is left beside the link or beside its target.
    assert sorted(os.listdir(synced.synced)) == ["bookmarks.json"]
    assert sorted(os.listdir(os.path.dirname(synced.link))) == ["bookmarks.json"]


def test_a_file_a_sync_tool_renames_over_it_shows_in_the_menu_and_survives_the_next_change(desktop, synced):
    theirs = read(synced.target)
    theirs[1]["title"] = "Other, renamed on the laptop"
    theirs[1]["isPinned"] = True
    theirs.append(bookmark("laptop", "Added on the laptop", desktop.url("/ua.html")))
    write_as_a_sync_tool_does(synced.target, theirs)
    wait_until(lambda: "Other, renamed on the laptop" in pinned_titles(synced.app), 30,
               "the menu listing what came in")
    assert "Added on the laptop" in pinned_titles(synced.app)

    # The program's own next change is written over the new file, keeping what came in.
    synced.change_in_the_program()
    saved = wait_until(lambda: (lambda b: b if b[0]["shouldReloadOnOpen"] else None)(read(synced.target)), 30,
                       "the program's change in the file")
    assert [b["id"] for b in saved] == ["mine", "other", "laptop"]
    assert saved[1]["title"] == "Other, renamed on the laptop"
    assert os.path.islink(synced.link)


def test_a_half_written_file_is_left_alone_then_set_aside_and_never_lost(synced):
    with open(synced.target, "w", encoding="utf-8") as f:
        f.write('{"bookmarks": [')
    # Given a moment and still broken, it goes aside and the program's list takes its place.
    wait_until(lambda: [n for n in os.listdir(synced.synced) if n.startswith("bookmarks.json.unreadable-")], 30,
               "the broken file set aside")
    aside = [n for n in os.listdir(synced.synced) if n.startswith("bookmarks.json.unreadable-")]
    with open(os.path.join(synced.synced, aside[0]), encoding="utf-8") as f:
        assert f.read() == '{"bookmarks": ['
    assert [b["id"] for b in wait_until(lambda: read(synced.target), 30, "the list written back")] == [
        "mine", "other"]
    assert os.path.islink(synced.link)


def test_a_failed_save_is_told_once_and_the_change_reaches_the_file_once_saving_works(synced, notifications):
    # The synced folder goes away, and a file takes its name: nothing can be written there.
    os.rename(synced.synced, synced.synced + ".away")
    with open(synced.synced, "w", encoding="utf-8") as f:
        f.write("not a folder")
    mark = notifications.mark()
    synced.change_in_the_program()
    note = notifications.notified(after=mark)
    assert note["summary"] == "Bookmarks could not be saved"
    assert "Not a directory" in note["body"]
    # A second failing change says nothing new.
    synced.change_in_the_program("Always on Top")

    # The folder is back: the next change saves both, and the program says so once.
    os.remove(synced.synced)
    os.rename(synced.synced + ".away", synced.synced)
    synced.change_in_the_program("Always Open in Window")
    saved = wait_until(lambda: (lambda b: b if b[0]["prefersDetached"] else None)(read(synced.target)), 30,
                       "every change in the file")
    assert saved[0]["shouldReloadOnOpen"] is True
    assert saved[0]["isAlwaysOnTop"] is False

    notifications.wait_line(r'NOTIFY .*"summary": "Bookmarks saved again".*', after=mark)
    summaries = [json.loads(line[len("NOTIFY "):])["summary"]
                 for line in notifications.lines_matching(r"NOTIFY .*", after=mark)]
    assert summaries == ["Bookmarks could not be saved", "Bookmarks saved again"]
    assert os.path.islink(synced.link)
