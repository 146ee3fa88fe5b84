/*
 * Turns a key equivalent into a GDK key plus modifiers, accepting only valid UTF-8 of exactly one
 * character, whose case decides Shift.
 */
#include "platform/gtk/tray/MenuText.h"

namespace wrenlight::gtk {

std::string Shortcut::keyName() const {
  const char* name = gdk_keyval_name(keyval);
  return name ? name : "";
}

GdkModifierType Shortcut::modifiers() const {
  return static_cast<GdkModifierType>(GDK_CONTROL_MASK | (shift ? GDK_SHIFT_MASK : 0));
}

std::optional<Shortcut> shortcutForKeyEquivalent(std::string_view keyEquivalent) {
  if (keyEquivalent.empty() ||
      !g_utf8_validate(keyEquivalent.data(), static_cast<gssize>(keyEquivalent.size()), nullptr)) {
    return std::nullopt;
  }
  // The copy ends in a null byte, which a string_view does not promise.
  const std::string text(keyEquivalent);
  const gunichar character = g_utf8_get_char(text.c_str());
  // A key equivalent is one character; anything longer is not one we can show.
  if (g_utf8_next_char(text.c_str()) != text.c_str() + text.size()) {
    return std::nullopt;
  }
  Shortcut shortcut;
  shortcut.shift = g_unichar_isupper(character);
  // "B" gives the key b with shift set; "b" gives the same key without it, and "," has no case, so
  // no Shift.
  shortcut.keyval = gdk_keyval_to_lower(gdk_unicode_to_keyval(g_unichar_tolower(character)));
  if (shortcut.keyval == 0 || gdk_keyval_name(shortcut.keyval) == nullptr) {
    return std::nullopt;
  }
  return shortcut;
}

}  // namespace wrenlight::gtk
