#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>

namespace wrenlight::gtk {

// How a menu entry's key equivalent is handed to the desktop; shared by the exported menu and
// the menu this process pops up itself, so both read the same. Titles are in
// platform/MenuLabels.h.

// The key an entry's key equivalent stands for, pressed with Ctrl, and with Shift when the
// equivalent is an upper-case letter.
struct Shortcut {
  guint keyval = 0;  // lower case: Shift is a modifier of its own
  bool shift = false;
  // The keyval's name as hosts expect it in a dbusmenu "shortcut" ("b", "comma", "1").
  std::string keyName() const;
  GdkModifierType modifiers() const;
};

// Empty when the entry has no key equivalent or one that names no key.
std::optional<Shortcut> shortcutForKeyEquivalent(std::string_view keyEquivalent);

}  // namespace wrenlight::gtk
