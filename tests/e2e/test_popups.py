"""Sign-in popups in the real program, as a web app's user meets them.

Each test starts `wrenlight` (see test_wrenlight.py) with the sign-in app fixture as its home
page, opens it in the popover and clicks its "Sign in with Example" button with xdotool. The
pages tell the fixture server what they see (frames "signin-app" and "signin-popup" of
/state); the windows are read with xdotool, xwininfo and xprop.
"""

import os
import time

import pytest

from test_wrenlight import WRENLIGHT, web_area, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import Rect, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

POPUP_TITLE = "Wrenlight Sign-in Page"
# The popup's read-only address row above its page.
ADDRESS_ROW = 36


def report(desktop, frame):
    return desktop.fixture_state()["frames"].get(frame) or {}


def wait_report(desktop, frame, timeout=30, **fields):
    return wait_until(lambda: (lambda r: r if all(r.get(k) == v for k, v in fields.items()) else None)(
        report(desktop, frame)), timeout, f"{frame} to report {fields}")


def stacking(desktop):
    out = desktop.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
    return [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()] if "#" in out else []


def open_app(desktop, wrenlight, how):
    desktop.reset_fixture()
    app = wrenlight(bookmarks=[], home_page=desktop.url(f"/signin-app.html?how={how}"))
    app.choose("Open Browser")
    popover_window = wait_until(app.windows, 30, "the popover")[0]
    app.page_shown(f"popups-app-{how}", popover_window.geometry)
    wait_report(desktop, "signin-app", state="waiting")
    return app, popover_window


def click_sign_in(desktop, popover):
    area = web_area(popover)
    desktop.click(area.x + area.width // 2, area.y + area.height // 2)


def test_a_sign_in_popup_gets_its_opener_tells_it_and_closes_itself(desktop, wrenlight):
    app, popover_window = open_app(desktop, wrenlight, "features")
    popover = popover_window.geometry
    click_sign_in(desktop, popover)

    popup = wait_until(lambda: [w for w in app.windows() if w.name == POPUP_TITLE], 30, "the popup window")[0]
    seen = wait_report(desktop, "signin-popup", opener="yes")
    # The page as large as it asked, the address row above it; in front of the popover, which
    # stays open.
    assert (popup.geometry.width, popup.geometry.height) == (420, 520 + ADDRESS_ROW), popup
    assert (seen["width"], seen["height"], seen["name"]) == ("420", "520", "signin"), seen
    order = stacking(desktop)
    assert order.index(popup.id) > order.index(popover_window.id), order
    # It has the keyboard, and typing reaches its page (a password field), not the address.
    wait_until(lambda: desktop.active_window() == popup.id, 30, "the popup to have the keyboard")
    desktop.type_text("pw")
    wait_report(desktop, "signin-popup", typed="pw")
    assert [w.id for w in app.windows() if w.id == popover_window.id], "the popover closed"
    shown = app.page_shown("popups-popup-page", Rect(popup.geometry.x - 1, popup.geometry.y + ADDRESS_ROW - 39,
                                                     popup.geometry.width + 2, popup.geometry.height - ADDRESS_ROW + 41))
    assert shown
    # The address under the title: the white field of the address row.
    row = desktop.capture("popups-address-row", Rect(popup.geometry.x, popup.geometry.y, popup.geometry.width,
                                                     ADDRESS_ROW))
    assert row.find_color("ffffff", tolerance=4, min_pixels=200), "no address field above the popup's page"
    left = min(popover.x, popup.geometry.x) - 20
    top = min(popover.y, popup.geometry.y) - 40
    right = max(popover.x + popover.width, popup.geometry.x + popup.geometry.width) + 20
    bottom = max(popover.y + popover.height, popup.geometry.y + popup.geometry.height) + 20
    desktop.screenshot("popups-popup-above-its-popover", Rect(max(0, left), max(0, top), right - max(0, left),
                                                             bottom - max(0, top)))

    # A click elsewhere leaves the popover open while its popup is there.
    desktop.click(5, desktop.screen_size()[1] - 5)
    time.sleep(1)  # room for a close that must not happen
    assert [w.id for w in app.windows() if w.id == popover_window.id], "a click elsewhere closed the popover"

    # The user signs in: a click into the popup, which tells its opener and closes itself.
    desktop.click(popup.geometry.x + popup.geometry.width // 2, popup.geometry.y + popup.geometry.height // 2)
    signed = wait_report(desktop, "signin-app", state="signed-in")
    # The message reached the opener, and the popup's cookie is the app's: one session.
    assert (signed["user"], signed["cookie"]) == ("ada", "session=ada"), signed
    wait_until(lambda: not [w for w in app.windows() if w.name == POPUP_TITLE], 30, "the popup to close itself")
    # The popover is still open, and once the popup has gone a click outside closes it again.
    assert [w.id for w in app.windows()] == [popover_window.id]
    time.sleep(0.5)
    desktop.click(5, desktop.screen_size()[1] - 5)
    app.wait_closed()


@pytest.mark.parametrize("how, popup", [
    ("name", True),
    ("blank", False),
    ("noopener", False),
], ids=["named-window", "without-features", "noopener"])
def test_window_open_without_features_loads_in_place_and_a_named_window_gets_a_popup(desktop, wrenlight, how,
                                                                                        popup):
    app, popover_window = open_app(desktop, wrenlight, how)
    click_sign_in(desktop, popover_window.geometry)
    seen = wait_report(desktop, "signin-popup")
    if popup:
        window = wait_until(lambda: [w for w in app.windows() if w.name == POPUP_TITLE], 30, "the popup window")[0]
        assert seen["opener"] == "yes", seen
        # No size asked for: the popup's own, 500 by 600.
        assert (window.geometry.width, window.geometry.height) == (500, 600 + ADDRESS_ROW), window
        # Closed by the user, with the window manager's own shortcut.
        desktop.xdotool("windowactivate", "--sync", window.id)
        desktop.key("alt+F4")
        wait_until(lambda: not [w for w in app.windows() if w.name == POPUP_TITLE], 30, "the popup to close")
        assert wait_report(desktop, "signin-app", state="opened")["handle"] == "yes"
    else:
        # In place, as a new tab would be: the sign-in page in the popover, with no opener.
        assert seen["opener"] == "no", seen
        time.sleep(1)  # room for a window that must not open
        assert [w.id for w in app.windows()] == [popover_window.id]
