#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>

namespace wrenlight::gtk {

// How a menu entry's texts are handed to the desktop; shared by the exported menu and the
// menu this process pops up itself, so both read the same.

// A title as a dbusmenu label. Hosts read "_" as the mark of a mnemonic, so a literal
// underscore is doubled.
std::string dbusmenuLabel(std::string_view title);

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
