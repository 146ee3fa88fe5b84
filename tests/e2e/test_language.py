"""The program in the user's language: its texts come from the catalogues of po/, chosen by
the locale as for every GTK program (LANGUAGE first), and a language without a catalogue
shows the English texts.

The program runs under LANG=C.UTF-8, a locale every machine has: gettext follows LANGUAGE
in any locale but "C" and "POSIX", so no German locale needs to be generated. The menu is
read over D-Bus as the panel reads it, the windows over AT-SPI as a screen reader reads
them; the screenshots of the German windows (the longest texts) go to the artifacts.
"""

import os

import pytest

from test_wrenlight import WRENLIGHT, bookmark, walk_panel_menu, wrenlight  # noqa: F401 (the fixture)
from wl_e2e import ProgramWindow, Rect, wait_until

if not os.access(WRENLIGHT, os.X_OK):
    pytestmark = pytest.mark.skip(reason=f"{WRENLIGHT} is not built (set WL_E2E_BUILD_DIR)")

BOOKMARKS = [bookmark("a", "Alpha", "https://alpha.example/", isPinned=True),
             # With a tray icon of its own (a letter: nothing is downloaded), for its menu.
             bookmark("b", "Beta", "https://beta.example/", isPinned=False, isAddedToMenuBar=True,
                      sfSymbolName="B")]

# The main menu's entries (without separators) and the pinned bookmark's submenu (itself again
# and the system browser).
MENUS = {
    "de": (["Browser öffnen", "Lesezeichenverwaltung", "Angeheftet im Schnellzugriff:", "Alpha",
            "Einstellungen...", "Info", "Beenden"], ["Alpha", "Im Standardbrowser öffnen"]),
    "fr": (["Ouvrir le navigateur", "Gestionnaire de signets", "Accès rapide épinglé\u00a0:", "Alpha",
            "Paramètres...", "À propos", "Quitter"], ["Alpha", "Ouvrir dans le navigateur par défaut"]),
    "es": (["Abrir el navegador", "Gestor de marcadores", "Acceso rápido anclado:", "Alpha",
            "Configuración...", "Acerca de", "Salir"], ["Alpha", "Abrir en el navegador predeterminado"]),
}
ENGLISH = (["Open Browser", "Bookmarks Manager", "Pinned Quick Access:", "Alpha", "Settings...",
            "About", "Quit"], ["Alpha", "Open in System Browser"])


def start(wrenlight, language):
    return wrenlight(bookmarks=BOOKMARKS, env={"LANG": "C.UTF-8", "LANGUAGE": language})


def menu_texts(node):
    return [c.text for c in node.children if not c.is_separator]


@pytest.mark.parametrize("language, expected", [
    *MENUS.items(),
    # No catalogue for these: English, as written in the program.
    ("ja", ENGLISH),
    ("en", ENGLISH),
])
def test_the_tray_menu_speaks_the_language_of_the_locale(desktop, wrenlight, language, expected):
    app = start(wrenlight, language)
    root = app.menu().root()
    assert menu_texts(root) == expected[0], root.outline()
    pinned = next(c for c in root.children if c.text == "Alpha")
    assert menu_texts(pinned) == expected[1], root.outline()
    if language == "de":
        # The menu as the panel draws it, the pinned bookmark's submenu open.
        walk_panel_menu(desktop, app.icon, root, ["Alpha", "Alpha"])
        menus = [w.geometry for w in desktop.popup_menus()]
        left = min(m.x for m in menus) - 8
        bottom = max(m.y + m.height for m in menus) + 8
        desktop.screenshot("language-de-tray-menu", Rect(left, 0, desktop.screen_size()[0] - left, bottom))
        desktop.key("Escape", "Escape")
        wait_until(lambda: not desktop.popup_menus(), 30, "the panel's menu to close")


def assert_nothing_cut(area, nodes):
    """Every text of `nodes` lies within the window's `area`: a text longer than the room a
    window gives it would reach past its edge (GTK never makes a label narrower than its text)."""
    for node in nodes:
        x, y, w, h = node["rect"]
        assert w > 0 and h > 0, node
        assert area.contains(x, y) and area.contains(x + w - 1, y + h - 1), (node, area)


def texts(nodes):
    return [n["text"] or n["name"] for n in nodes]


def test_the_windows_speak_german_and_their_texts_fit(desktop, wrenlight):
    app = start(wrenlight, "de")
    # The settings window, read as a screen reader reads it.
    app.choose("Einstellungen...")
    settings = ProgramWindow(desktop, app.proc.pid, "Einstellungen")
    window = settings.wait_window()
    settings.node(role="check box", name="Bei der Anmeldung starten")
    labels = settings.nodes(role="label")
    for text in ["Allgemein:", "Startseite:", "Website-Berechtigungen:", "Web-Zwischenspeicher:",
                 "Werkseinstellungen:", "Löscht Cookies und den lokalen Speicher."]:
        assert text in texts(labels), texts(labels)
    buttons = settings.nodes(role="push button")
    assert {"Adresse speichern", "Zwischenspeicher leeren", "Alle Daten zurücksetzen"} <= set(texts(buttons))
    settings.node(role="text", name="Startseite:")
    assert_nothing_cut(window.geometry, labels + buttons)
    desktop.screenshot("language-de-settings", window.geometry)
    desktop.key("alt+F4")
    wait_until(lambda: not settings.windows(), 30, "the settings window to close")

    # The bookmarks manager, its buttons and columns, its row buttons named by their tool tips.
    app.choose("Lesezeichenverwaltung")
    manager = ProgramWindow(desktop, app.proc.pid, "Lesezeichenverwaltung")
    window = manager.wait_window()
    manager.node(role="text", name="Lesezeichen durchsuchen")
    buttons = manager.nodes(role="push button")
    assert {"Importieren", "Exportieren", "+ Neues Lesezeichen", "Vom Hauptmenü lösen",
            "Dieses Lesezeichen endgültig löschen"} <= set(texts(buttons)), texts(buttons)
    labels = manager.nodes(role="label")
    assert {"Titel", "Adresse", "Aktionen"} <= set(texts(labels)), texts(labels)
    assert_nothing_cut(window.geometry, buttons + labels)
    desktop.screenshot("language-de-bookmarks-manager", window.geometry)

    # The editor, its labels naming its fields.
    manager.click(manager.node(role="push button", name="+ Neues Lesezeichen"))
    message = manager.message("Neues Lesezeichen hinzufügen")
    assert "Geben Sie unten die Angaben ein:" in message, message
    dialog = wait_until(lambda: [n for n in manager.tree() if n["role"] == "alert" and n["showing"]], 20,
                        "the editor")[0]
    for name in ["Titel:", "Adresse:", "Symbolgröße in der Leiste:", "Browserkennung:"]:
        manager.node(window=dialog["window"], name=name)
    editor = [n for n in manager.tree(dialog["window"]) if n["window"] == dialog["window"] and n["showing"]
              and n["role"] in ("label", "push button", "check box")]
    assert {"Hinzufügen", "Abbrechen", "Im Standardbrowser des Systems öffnen"} <= set(texts(editor)), texts(editor)
    assert_nothing_cut(Rect(*dialog["rect"]), editor)
    desktop.screenshot("language-de-editor")
    desktop.key("Escape")
    wait_until(lambda: not manager.alerts(), 30, "the editor to close")

    # The about window, of a fixed size.
    app.choose("Info")
    about = ProgramWindow(desktop, app.proc.pid, "Über Wrenlight")
    window = about.wait_window()
    shown = about.nodes(role="label") + about.nodes(role="push button")
    assert {"Gemacht von den Wrenlight-Entwicklern", "Website besuchen", "OK"} <= set(texts(shown)), texts(shown)
    assert_nothing_cut(window.geometry, shown)
    desktop.screenshot("language-de-about", window.geometry)
    desktop.key("alt+F4")
    wait_until(lambda: not about.windows(), 30, "the about window to close")


def test_the_custom_icon_dialog_speaks_german_and_its_texts_fit(desktop, wrenlight):
    app = start(wrenlight, "de")
    item = desktop.wait_for_item("wrenlight-b", timeout=30)
    menu = item.menu()
    assert menu_texts(menu.root())[:2] == ["In eigenem Fenster öffnen", "Bei jedem Öffnen neu laden"], \
        menu.root().outline()
    menu.click("Eigenes Symbol ändern...")
    # The dialog is a window of its own, titled by its heading.
    dialog = ProgramWindow(desktop, app.proc.pid, "Eigenes Symbol ändern")
    dialog.message("Eigenes Symbol ändern")
    alert = next(n for n in dialog.tree() if n["role"] == "alert" and n["showing"])
    shown = [n for n in dialog.tree() if n["window"] == alert["window"] and n["showing"]
             and n["role"] in ("label", "push button")]
    assert {"Eigenes Symbol ändern", "Emoji oder Symbolname (z. B. 🚀, safari):", "Symbolgröße:",
            "Speichern", "Abbrechen"} <= set(texts(shown)), texts(shown)
    assert_nothing_cut(Rect(*alert["rect"]), shown)
    desktop.screenshot("language-de-custom-icon-dialog")
    desktop.key("Escape")
    wait_until(lambda: not dialog.alerts(), 30, "the dialog to close")
