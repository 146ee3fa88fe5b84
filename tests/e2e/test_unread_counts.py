"""Unread counts on the real panel: a mail page that says how much is unread in its title, as
such apps do, badges its bookmark's own tray icon and changes its tool tip while its popover
is closed; a title without a count gives the icon back as it was. A bookmark without an icon
of its own puts a plain dot on the main icon instead, and its pinned entry in the main menu
shows the count after its title.

The page (fixtures/unread.html) is told each next title through the fixture server, and
reports every title it has set; the icons are read from the bus as the panel reads them, and
photographed on the panel.
"""

import json
import os
import time
import urllib.parse

import pytest

from test_bookmark_icons import colour_box, icon_url, item_id, panel_strip, pixmap, settled_panel
from test_wrenlight import WRENLIGHT, bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import Rect, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

BLUE = "2050e0"


def tell_page(desktop, title, channel="unread"):
    """Has the page listening on `channel` set `title` as its title; returns when the page says
    it did, with the time it said so."""
    query = urllib.parse.urlencode({"channel": channel, "push": title})
    told = json.loads(desktop.http_get(f"/command?{query}")[2])["index"]
    report = wait_until(lambda: (lambda r: r if r and int(r["told"]) >= told else None)(desktop.media_report(channel)),
                        30, f"the page to title itself {title!r}")
    assert report["title"] == title, report
    return report["at"]


def badge_pixels(item):
    """How many pixels of the badge's red the item's largest picture has in its lower right
    corner (the lower right two thirds each way) and elsewhere: (inside, outside)."""
    picture = pixmap(item)
    if picture is None:
        return 0, 0
    width, height, pixels = picture
    inside = outside = 0
    for i, (a, r, g, b) in enumerate(pixels):
        if a >= 240 and r >= 200 and g <= 60 and b <= 60:
            x, y = i % width, i // width
            if x >= width // 3 and y >= height // 3:
                inside += 1
            else:
                outside += 1
    return inside, outside


def icon(item):
    """What the item hands the panel: its icon name and its pictures."""
    props = item.properties()
    return props["IconName"], [tuple(p[:2]) + (bytes(p[2]),) for p in props["IconPixmap"]]


def open_and_close(desktop, app, item):
    """Opens the bookmark's page in the popover with a click on its icon, waits for the page,
    and closes the popover again: the page goes on, hidden, as a mail page in the tray does."""
    desktop.reset_fixture()
    item.activate(*app.icon.center)
    app.popover()
    wait_until(lambda: desktop.media_report("unread"), 30, "the page to load")
    desktop.click(300, 600)  # on the empty desktop
    app.wait_closed()


# Each kind of icon a bookmark may have: a picture, a symbol (handed to the panel by name until
# it has a badge, which is drawn into a picture), a text.
KINDS = [
    ("picture", lambda desktop: {"iconURL": icon_url(desktop, BLUE)}),
    ("symbol", lambda desktop: {"sfSymbolName": "envelope"}),
    ("text", lambda desktop: {"sfSymbolName": "M"}),
]


@pytest.mark.parametrize("fields", [k[1] for k in KINDS], ids=[k[0] for k in KINDS])
def test_a_count_in_the_title_badges_the_icon_and_its_tool_tip_until_the_title_has_none(
        desktop, wrenlight, fields, request):
    kind = request.node.callspec.id
    record = bookmark("mail", "Unread Mail", desktop.url("/unread.html"), isAddedToMenuBar=True,
                      isPinned=False, **fields(desktop))
    app = wrenlight(bookmarks=[record])
    item = desktop.wait_for_item(item_id("mail"))
    if kind == "picture":
        wait_until(lambda: pixmap(item) and colour_box(pixmap(item), BLUE), 30, "the downloaded picture")
    before = wait_until(lambda: (lambda shown: shown if shown[0] or shown[1] else None)(icon(item)), 30,
                        "the icon")
    assert item.get("ToolTip")[2] == "Unread Mail"
    assert badge_pixels(item) == (0, 0)
    open_and_close(desktop, app, item)

    set_at = tell_page(desktop, "(3) Inbox")
    wait_until(lambda: item.get("ToolTip")[2] == "3 unread", 30, "the tool tip to say 3 unread")
    wait_until(lambda: badge_pixels(item)[0] >= 20, 30, "the badge on the icon")
    print(f"{kind}: the badge and tool tip {time.time() - set_at:.3f} s after the page titled itself")
    inside, outside = badge_pixels(item)
    assert outside == 0, (inside, outside)
    # A badged picture is a picture, whatever the icon was.
    assert item.get("IconName") == ""
    # The panel draws it, in the panel's own place for the item.
    wait_until(lambda: settled_panel(desktop, f"unread-panel-{kind}"), 30, "the panel to draw the badge")
    desktop.screenshot(f"unread-badge-{kind}", panel_strip(desktop))

    tell_page(desktop, "(120) Inbox")
    wait_until(lambda: item.get("ToolTip")[2] == "99+ unread", 30, "the tool tip to say 99+ unread")

    tell_page(desktop, "Inbox")
    wait_until(lambda: icon(item) == before, 30, "the icon as it was")
    assert item.get("ToolTip")[2] == "Unread Mail"
    # Nothing of it reached the file.
    assert app.read_bookmarks() == [record]


def test_a_bookmark_without_an_icon_of_its_own_puts_a_dot_on_the_main_icon_and_its_count_in_the_menu(
        desktop, wrenlight):
    mail = bookmark("mail", "Unread Mail", desktop.url("/unread.html?channel=mail"))
    chat = bookmark("chat", "Team Chat", desktop.url("/unread.html?channel=chat"), isAddedToMenuBar=True,
                    isPinned=False, customEmoji="\U0001F4AC")
    app = wrenlight(bookmarks=[mail, chat])
    main = app.item
    chat_item = desktop.wait_for_item(item_id("chat"))
    before = wait_until(lambda: (lambda shown: shown if shown[0] else None)(icon(main)), 30, "the main icon")
    desktop.reset_fixture()
    app.choose("Unread Mail", "Unread Mail")
    app.popover()
    wait_until(lambda: desktop.media_report("mail"), 30, "the mail page to load")
    chat_item.activate(*app.icon.center)
    wait_until(lambda: desktop.media_report("chat"), 30, "the chat page to load")
    desktop.click(300, 600)
    app.wait_closed()

    tell_page(desktop, "(3) Inbox", "mail")
    wait_until(lambda: badge_pixels(main)[0] >= 10, 30, "the dot on the main icon")
    wait_until(lambda: [c.text for c in app.menu().root().children if c.text.startswith("Unread Mail")] ==
               ["Unread Mail (3)"], 30, "the count in the menu")
    assert main.get("Title") == "Browser"
    # The chat page's count goes on its own icon, and leaves the main icon's dot as it is.
    tell_page(desktop, "(12) Chat", "chat")
    wait_until(lambda: chat_item.get("ToolTip")[2] == "12 unread", 30, "the chat's count")
    assert badge_pixels(main)[0] >= 10

    # The panel with both, and the main icon's menu open: the picture in the README.
    wait_until(lambda: settled_panel(desktop, "unread-panel-dot"), 30, "the panel to draw the badges")
    desktop.click(*app.icon.center)
    menu = wait_until(desktop.popup_menus, 30, "the main icon's menu")[0].geometry
    wait_until(lambda: settled_panel(desktop, "unread-menu-settle"), 30, "the menu drawn")
    left = min(app.icon.x - 40, menu.x) - 8
    desktop.screenshot("unread-counts", Rect(left, 0, desktop.screen_size()[0] - left, menu.y + menu.height + 8))
    desktop.key("Escape")
    wait_until(lambda: not desktop.popup_menus(), 30, "the menu to close")

    # The entry still opens the page.
    app.choose("Unread Mail (3)", "Unread Mail (3)")
    app.popover()
    desktop.click(300, 600)
    app.wait_closed()

    tell_page(desktop, "Inbox", "mail")
    wait_until(lambda: icon(main) == before, 30, "the main icon as it was")
    assert [c.text for c in app.menu().root().children if c.text.startswith("Unread Mail")] == ["Unread Mail"]
    assert chat_item.get("ToolTip")[2] == "12 unread"
    assert app.read_bookmarks() == [mail, chat]
