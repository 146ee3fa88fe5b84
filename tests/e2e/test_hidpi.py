"""The program on a screen of the usual density and on one of twice that: GDK_SCALE=2, and the
panel twice as large (`desktop.sh up --scale 2`), drawing at one pixel a point as a host that
takes its items' pictures at its real pixels does.

Each kind of the bookmarks' own icons is sent at the screen's pixels, drawn from its source
(text, emoji, a letter, a downloaded picture, a drawing), and with it at one pixel a point for
hosts of the usual density; the panel shows them, and the popover opens at twice the pixels.
One desktop for each scale, shared by its tests; the screenshots are named by the scale.
"""

import pytest

import test_wrenlight as program
import wl_e2e
from conftest import _down, _up
from test_wrenlight import bookmark, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import Rect, icon_pictures, pixel_box, wait_until

pytestmark = getattr(program, "pytestmark", [])

# The height of a tray item's picture at one pixel a point.
CANVAS = 24
# The colour of the fixture server's /picture.png and /drawing.svg.
PICTURE_BLUE = "2a7fff"


@pytest.fixture(scope="module", params=[1, 2], ids=lambda scale: f"scale-{scale}")
def desktop(request):
    scale = request.param
    d = wl_e2e.Desktop.from_env_file(_up("--scale", str(scale)))
    try:
        yield d
    finally:
        _down(d, f"sni-scale-{scale}-{request.module.__name__}")


def scale_of(desktop):
    return int(desktop.env["WL_E2E_SCALE"])


def item_id(bookmark_id):
    return "wrenlight-" + bookmark_id


def marks(desktop):
    """(bookmark, whether it is drawn from a text) for each kind of icon."""
    return [
        (bookmark("emoji", "Emoji", desktop.url("/page.html?emoji"), isAddedToMenuBar=True,
                  customEmoji="\U0001F34E"), True),
        (bookmark("text", "Text", desktop.url("/page.html?text"), isAddedToMenuBar=True, sfSymbolName="Hi"),
         True),
        (bookmark("letter", "wren letter", desktop.url("/page.html?letter"), isAddedToMenuBar=True), True),
        (bookmark("picture", "Downloaded Picture", desktop.url("/page.html"), isAddedToMenuBar=True,
                  iconURL=desktop.url("/picture.png?width=64&height=64"), preferredWidth=400,
                  preferredHeight=340), False),
        (bookmark("drawing", "Drawing", desktop.url("/page.html?drawing"), isAddedToMenuBar=True,
                  iconURL=desktop.url("/drawing.svg?width=16&height=16")), False),
    ]


def inked(pixel):
    return pixel[0] >= 128


def blue(pixel):
    want = bytes.fromhex(PICTURE_BLUE)
    return pixel[0] >= 200 and all(abs(pixel[1 + k] - want[k]) <= 8 for k in range(3))


def doubled_blocks(picture):
    """The share of the inked 2 x 2 blocks whose four pixels are the same: all of them in a
    picture scaled up from one of half its size without smoothing, few in one drawn at its size."""
    width, height, pixels = picture
    same = total = 0
    for y in range(0, height - 1, 2):
        for x in range(0, width - 1, 2):
            block = [pixels[(y + dy) * width + x + dx] for dy in (0, 1) for dx in (0, 1)]
            if any(inked(p) for p in block):
                total += 1
                same += all(p == block[0] for p in block)
    return same / max(total, 1)


@pytest.fixture(scope="module")
def shown(desktop, tmp_path_factory):
    """The program on the desktop at its scale, with every kind of icon on an item of its own,
    once each item's pictures have arrived."""
    scale = scale_of(desktop)
    records = [record for record, _ in marks(desktop)]
    app = program.Wrenlight(desktop, str(tmp_path_factory.mktemp(f"hidpi-{scale}")), records,
                            env={"GDK_SCALE": str(scale)})
    items = wait_until(lambda: (lambda found: found if all(item_id(r["id"]) in found for r in records) else None)(
        desktop.items_by_id()), 30, "every bookmark's item")
    ours = {r["id"]: items[item_id(r["id"])] for r in records}

    def drawn():
        got = {i: icon_pictures(item) for i, item in ours.items()}
        # The letter stands in once the site icon was not found; the downloads take a moment.
        if all(got.values()) and ours["letter"].get("Title") == "W" and pixel_box(got["picture"][0], blue):
            return got
        return None

    got = wait_until(drawn, 30, "every item's pictures")
    yield app, ours, got
    app.quit_through_menu()
    assert app.wait_exit() == 0, "wrenlight failed; see wrenlight.log in the desktop's logs"


@pytest.mark.parametrize("kind", ["emoji", "text", "letter", "picture", "drawing"])
def test_each_picture_is_sent_at_the_screens_pixels_and_at_one_pixel_a_point(desktop, shown, kind):
    scale = scale_of(desktop)
    _, _, got = shown
    from_text = dict((r["id"], t) for r, t in marks(desktop))[kind]
    largest = got[kind][0]
    at_one = [p for p in got[kind] if p[1] == CANVAS]
    assert largest[1] == CANVAS * scale, [(w, h) for w, h, _ in got[kind]]
    assert len(at_one) == 1, [(w, h) for w, h, _ in got[kind]]
    at_one = at_one[0]
    # Twice the pixels each way, the drawing itself too, not only the canvas around it.
    assert largest[0] == at_one[0] * scale, (largest[:2], at_one[:2])
    ink, ink_at_one = pixel_box(largest, inked), pixel_box(at_one, inked)
    assert all(abs(ink[k] - ink_at_one[k] * scale) <= scale for k in (0, 1)), (ink, ink_at_one)
    if kind == "picture":
        # The downloaded 64-pixel picture fills the bookmark's 16 points.
        assert pixel_box(largest, blue) == (16 * scale, 16 * scale), pixel_box(largest, blue)
    if not from_text:
        blue_box, blue_at_one = pixel_box(largest, blue), pixel_box(at_one, blue)
        assert all(abs(blue_box[k] - blue_at_one[k] * scale) <= scale for k in (0, 1)), (blue_box, blue_at_one)
    if scale > 1 and from_text:
        # Drawn at its pixels, not a small picture scaled up.
        assert doubled_blocks(largest) < 0.5, doubled_blocks(largest)


def test_the_panel_shows_the_icons_and_the_popover_opens_at_the_scale(desktop, shown):
    scale = scale_of(desktop)
    app, ours, _ = shown
    panel = Rect(0, 0, desktop.screen_size()[0], int(desktop.env["WL_E2E_PANEL_SIZE"]))
    drawn = wait_until(lambda: desktop.capture(f"hidpi-locate-{scale}", panel).find_color(PICTURE_BLUE), 30,
                       "the downloaded picture in the panel")
    right = Rect(panel.width // 2, 0, panel.width - panel.width // 2, panel.height)
    desktop.screenshot(f"hidpi-panel-scale-{scale}", right)
    # The panel scales the largest picture to its icon size: the downloaded picture's 16 of the
    # canvas's 24 points (beside it, the drawing's smaller circle in the same colour).
    icon_size = int(desktop.env["WL_E2E_TRAY_ICON_SIZE"])
    assert abs(drawn.height - 16 * icon_size / CANVAS) <= 2, (drawn, icon_size)

    ours["picture"].activate(drawn.center[0], drawn.y + drawn.height)
    popover = app.popover()
    app.page_shown(f"hidpi-page-scale-{scale}", popover)
    desktop.screenshot(f"hidpi-popover-scale-{scale}")
    # Below the icon the panel told of, in the screen's pixels, as every host tells them.
    screen_width, _ = desktop.screen_size()
    assert panel.height - 1 <= popover.y <= panel.height + 4 * scale, (popover, panel)
    centred = abs(popover.x + popover.width // 2 - drawn.center[0]) <= 2 * scale
    assert centred or popover.x + popover.width == screen_width, (popover, drawn)
    # The bookmark's 400 by 340 points and the frame around them, at the screen's pixels.
    frame = 2 * program.POPOVER_FRAME
    assert (popover.width, popover.height) == ((400 + frame) * scale, (340 + frame) * scale), popover
