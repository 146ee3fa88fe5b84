"""Pages that ask for permissions, and their notifications, in the real program.

Each test starts `wrenlight` (see test_wrenlight.py) with a bookmark of the chat fixture page
(`/notify.html`), opens it in the popover and presses in the page, which asks for what the
test names. The question is read over AT-SPI and answered with a click or the keyboard, as
a person answers it; the page tells the fixture server what it got. The desktop's
notification service is the stand-in (notification_standin.py), which records what the
program shows and clicks it as a person would. A restart is a second run with the data
folder of the first.
"""

import json
import os
import shutil

import pytest

from test_wrenlight import WRENLIGHT, bookmark, web_area, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import NotificationStandIn, ProgramWindow, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

HOST = "127.0.0.1"
FILE_NAME = "site-permissions.json"
QUESTIONS = {
    "notifications": f"Allow {HOST} to show notifications?",
    "camera": f"Allow {HOST} to use your camera?",
    "microphone": f"Allow {HOST} to use your microphone?",
    "both": f"Allow {HOST} to use your camera and microphone?",
}


@pytest.fixture(scope="module")
def notifications(desktop):
    service = NotificationStandIn(desktop)
    yield service
    service.stop()


def report(desktop):
    return desktop.fixture_state()["frames"].get("notify") or {}


def wait_report(desktop, state, after=0, timeout=30):
    """The page's first report saying `state` after its `after`-th one. The whole history is
    looked at: a page that is allowed reports its answer and its shown notification at once."""
    def check():
        reports = desktop.fixture_state()["history"].get("notify", [])
        return next((r for r in reports if r.get("state") == state and r["reports"] > after), None)

    return wait_until(check, timeout, f"the page to report {state!r}")


class Chat:
    """The program showing the chat page in its popover; `earlier` is a run whose data folder
    this one starts with (a restart)."""

    def __init__(self, desktop, wrenlight, ask="notifications", earlier=None):
        self.desktop = desktop
        desktop.reset_fixture()
        address = desktop.url(f"/notify.html?ask={ask}")

        def keep_earlier(bookmarks_file):
            if earlier is not None and os.path.exists(earlier.permissions_file()):
                shutil.copy(earlier.permissions_file(), os.path.dirname(bookmarks_file))

        # This desktop has no camera or microphone: WebKit's stand-ins let the page ask.
        devices = {} if ask == "notifications" else {"WRENLIGHT_STAND_IN_CAPTURE_DEVICES": "1"}
        self.app = wrenlight(bookmarks=[bookmark("chat", "Chat", address)], prepare=keep_earlier, env=devices)
        self.questions = ProgramWindow(desktop, self.app.proc.pid, "the program's alerts")
        self.open()
        self.loaded = wait_report(desktop, "loaded")

    def open(self):
        self.app.choose("Chat", "Chat")
        self.popover = self.app.popover()
        self.app.page_shown("chat-page", self.popover)

    def press(self):
        """A press in the page: the page asks (or, with a notification shown, closes it)."""
        before = report(self.desktop).get("reports", 0)
        area = web_area(self.popover)
        self.desktop.click(area.x + area.width // 2, area.y + area.height // 2)
        return before

    def question(self, text):
        """The question's texts, once it is up and has the keyboard."""
        texts = self.questions.message(text)
        wait_until(lambda: [w for w in self.app.windows() if w.id == self.desktop.active_window()
                            and w.geometry != self.popover], 30, "the question to have the keyboard")
        return texts

    def buttons(self):
        """The buttons of the question shown now, by name."""
        tree = self.questions.tree()
        alerts = {n["window"] for n in tree if n["role"] == "alert" and n["showing"]}
        return {n["name"]: n for n in tree if n["window"] in alerts and n["role"] == "push button" and n["showing"]}

    def answer(self, text, how):
        """Answers the question showing `text` (which has the keyboard): "Allow" with Return, as
        its default button, once that has the focus; "Don't Allow" pressed through its own
        action over AT-SPI; or Escape. No answer depends on where a button is drawn."""
        if how == "Allow":
            wait_until(lambda: (self.buttons().get(how) or {}).get("focused"), 30, f"the button {how!r} to have the focus")
            self.desktop.key("Return")
        elif how == "Escape":
            self.desktop.key(how)
        else:
            wait_until(lambda: self.questions.press(how), 30, f"the button {how!r} to be pressed")
        wait_until(lambda: not self.questions.alerts(), 30, "the question to close")

    def permissions_file(self):
        return os.path.join(self.app.data_home, "Wrenlight", FILE_NAME)

    def remembered(self):
        if not os.path.exists(self.permissions_file()):
            return None
        with open(self.permissions_file(), encoding="utf-8") as f:
            return json.load(f)["sites"]

    def site(self, **answers):
        return [{"scheme": "http", "host": HOST, "port": int(self.desktop.env["WL_E2E_HTTP_PORT"]), **answers}]


# ---------------------------------------------------------------- notifications


def test_an_allowed_page_notifies_the_desktop_and_a_click_shows_it_again(desktop, wrenlight, notifications):
    chat = Chat(desktop, wrenlight)
    assert chat.loaded["permission"] == "default", chat.loaded
    mark = notifications.mark()
    before = chat.press()
    texts = chat.question(QUESTIONS["notifications"])
    assert texts == [QUESTIONS["notifications"]], texts
    assert set(chat.buttons()) == {"Allow", "Don't Allow"}
    desktop.screenshot("permission-question")
    chat.answer(QUESTIONS["notifications"], "Allow")
    assert wait_report(desktop, "answered", before)["answer"] == "granted"
    assert chat.remembered() == chat.site(notifications="allow")

    # The page's notification on the desktop, with a default action to click.
    note = notifications.notified(after=mark)
    assert (note["app_name"], note["summary"], note["body"]) == ("Wrenlight", "New message", "Ada: are you there?")
    assert note["actions"][0] == "default", note
    shown = wait_report(desktop, "shown")

    # The popover closes; a click on the notification brings the page back, which hears it.
    chat.app.click_into(chat.popover)
    desktop.key("Escape")
    chat.app.wait_closed()
    # The popover hangs from where the icon was last clicked; choose() sent the menu's entry
    # without the click on the icon that opened it, so the pointer resting on the icon stands
    # for that click, as it did when the page was first opened.
    desktop.move_pointer(*chat.app.icon.center)
    notifications.invoke(note["id"])
    assert chat.app.popover() == chat.popover
    clicked = wait_report(desktop, "clicked", shown["reports"])
    assert clicked["clicks"] == "1", clicked
    chat.app.page_shown("chat-page-again", chat.popover)

    # The server closed it after the click, which the page heard; a new one, asked for without
    # a question now, the page closes itself.
    wait_report(desktop, "closed", clicked["reports"])
    mark = notifications.mark()
    chat.press()
    second = notifications.notified(after=mark)
    assert second["summary"] == "New message" and second["id"] != note["id"], second
    assert not chat.questions.alerts()
    shown = wait_report(desktop, "shown")
    chat.press()
    notifications.closed(second["id"], after=mark)
    wait_report(desktop, "closed", shown["reports"])


def test_after_a_restart_an_allowed_page_reads_granted_and_notifies_without_asking(desktop, wrenlight, notifications):
    first = Chat(desktop, wrenlight)
    before = first.press()
    first.question(QUESTIONS["notifications"])
    first.answer(QUESTIONS["notifications"], "Allow")
    wait_report(desktop, "answered", before)
    first.app.quit_through_menu()
    assert first.app.wait_exit() == 0

    again = Chat(desktop, wrenlight, earlier=first)
    # Known before the page asks: the web process was told as it started.
    assert again.loaded["permission"] == "granted", again.loaded
    mark = notifications.mark()
    before = again.press()
    assert wait_report(desktop, "answered", before)["answer"] == "granted"
    assert notifications.notified(after=mark)["summary"] == "New message"
    assert not again.questions.alerts()


@pytest.mark.parametrize("how,remembered,after_restart", [
    # WebKit shows a page a refusal it was given at the start as "default", as if never asked;
    # the page's request is then refused without a question.
    ("Don't Allow", "deny", "default"),
    # Escape refuses this once: nothing is remembered, and the page asks again after a restart.
    ("Escape", None, "default"),
], ids=["dont-allow", "escape"])
def test_a_refusal_is_remembered_and_escape_is_not(desktop, wrenlight, notifications, how, remembered, after_restart):
    first = Chat(desktop, wrenlight)
    mark = notifications.mark()
    before = first.press()
    first.question(QUESTIONS["notifications"])
    first.answer(QUESTIONS["notifications"], how)
    assert wait_report(desktop, "answered", before)["answer"] == "denied"
    assert first.remembered() in ([] if remembered is None else first.site(notifications=remembered), None)
    first.app.quit_through_menu()
    assert first.app.wait_exit() == 0

    again = Chat(desktop, wrenlight, earlier=first)
    assert again.loaded["permission"] == after_restart, again.loaded
    before = again.press()
    if remembered is None:
        again.question(QUESTIONS["notifications"])
        again.answer(QUESTIONS["notifications"], "Don't Allow")
    assert wait_report(desktop, "answered", before)["answer"] == "denied"
    assert not again.questions.alerts()
    assert notifications.lines_matching(r"NOTIFY .*", after=mark, settle=1) == []


# ---------------------------------------------------------------- camera and microphone


@pytest.mark.parametrize("ask", ["camera", "microphone", "both"])
def test_a_page_asking_for_the_camera_or_microphone_asks_with_its_own_question(desktop, wrenlight, ask):
    chat = Chat(desktop, wrenlight, ask=ask)
    before = chat.press()
    texts = chat.question(QUESTIONS[ask])
    assert texts == [QUESTIONS[ask]], texts
    chat.answer(QUESTIONS[ask], "Don't Allow")
    assert wait_report(desktop, "answered", before)["answer"] == "NotAllowedError"
    kinds = {"camera": ["camera"], "microphone": ["microphone"], "both": ["camera", "microphone"]}[ask]
    assert chat.remembered() == chat.site(**{kind: "deny" for kind in kinds})
