"""Escape reaches the page first, in the popover and in a window of its own.

A web app closes its own dialog with Escape and says it used the key (fixtures/escape.html):
the popover stays open then. An Escape nothing used (the dialog already closed, or in the
address field) closes the popover, as before. A detached window never closes on Escape; the
page gets the key there too. The page tells the fixture server what it met; after each key the
test presses another one, which the page meets only once the program and the page are done with
the one before (WebKit hands a page its keys one at a time), so a popover that stays open has
had its chance to close.
"""

import os

import pytest

from test_edit_keys import show_bookmark
from test_wrenlight import TOOLBAR_ROW_Y, WRENLIGHT, bookmark, web_area, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

FRAME = "escape"


def page_report(desktop):
    return desktop.media_report(FRAME) or {}


def wait_page(desktop, what, check):
    return wait_until(lambda: (lambda r: check(r) and r)(page_report(desktop)), 30, what)


def press(desktop, key):
    """Presses `key`, then another key, and returns the page's report once it has met that one:
    by then the program has done whatever it does with `key`."""
    others = int(page_report(desktop).get("others", 0))
    desktop.key(key, "x")
    return wait_page(desktop, f"the page to meet {key}", lambda r: int(r.get("others", 0)) > others)


def open_page(desktop, app, where):
    """Shows the bookmark in the popover (from the tray menu) or in its own window (from its
    own tray item), clicks into the page to give it the keyboard, and answers its place."""
    desktop.reset_fixture()
    shown = show_bookmark(desktop, app, "Escape", "escape", where)
    wait_page(desktop, "the page loaded", lambda r: r.get("dialog") == "open")
    area = web_area(shown, frame=1 if where == "popover" else 0)
    desktop.click(area.x + area.width // 2, area.y + area.height - 40)
    wait_page(desktop, "the page to have the keyboard", lambda r: r.get("focus") == "true")
    return shown


@pytest.mark.parametrize("where", ["popover", "window"])
def test_escape_the_page_uses_keeps_its_place_open_and_an_unused_one_closes_only_the_popover(
        desktop, wrenlight, where):
    app = wrenlight(bookmarks=[bookmark("escape", "Escape", desktop.url("/escape.html"),
                                        isAddedToMenuBar=where == "window", prefersDetached=where == "window")])
    shown = open_page(desktop, app, where)

    # The page closes its dialog with the first Escape, and says so: nothing else happens.
    report = press(desktop, "Escape")
    assert (report["escapes"], report["used"], report["dialog"]) == ("1", "1", "closed"), report
    assert [w.geometry for w in app.windows()] == [shown]
    desktop.screenshot(f"page-keys-escape-used-{where}")

    # The next one the page leaves alone: it closes the popover, and a window stays.
    if where == "popover":
        desktop.key("Escape")
        app.wait_closed()
        # The page reports the key it met over the network, which may come after the close.
        report = wait_page(desktop, "the page to report the second Escape",
                           lambda r: int(r.get("escapes", 0)) >= 2)
    else:
        report = press(desktop, "Escape")
        assert [w.geometry for w in app.windows()] == [shown]
    assert (report["escapes"], report["used"]) == ("2", "1"), report


def test_escape_in_the_address_field_closes_the_popover(desktop, wrenlight):
    app = wrenlight(bookmarks=[bookmark("escape", "Escape", desktop.url("/escape.html"))])
    shown = open_page(desktop, app, "popover")
    desktop.click(shown.x + shown.width // 2, shown.y + TOOLBAR_ROW_Y)
    wait_page(desktop, "the page to lose the keyboard", lambda r: r.get("focus") == "false")
    desktop.key("Escape")
    app.wait_closed()
    # The page never met it, and its dialog is still open.
    report = page_report(desktop)
    assert (report["escapes"], report["dialog"]) == ("0", "open"), report
