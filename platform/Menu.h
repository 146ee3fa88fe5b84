#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Symbol.h"

namespace wrenlight::platform {

struct MenuItem;
using Menu = std::vector<MenuItem>;

// The standard editing commands, which go to whichever control has the keyboard focus.
enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

// One entry of a menu, as plain data. A menu is rebuilt and handed over whole; the platform
// shows it and calls `action` with the chosen entry when the user picks it.
struct MenuItem {
  enum class Kind { Normal, Separator };

  Kind kind = Kind::Normal;
  std::string title;
  // A letter, digit or sign pressed with Ctrl; an upper-case letter adds Shift. Empty: none.
  std::string keyEquivalent;
  bool enabled = true;
  bool checked = false;
  // The symbol shown before the title; none: no image.
  std::optional<Symbol> symbol;
  // What a screen reader reads for the entry, where its title alone may not say it (an
  // empty title, the meaning of its symbol); empty: the title. Desktops skip one that is
  // the title itself.
  std::string accessibleDescription;
  Menu submenu;
  // Sent to whichever control has the keyboard focus, for entries that have no action.
  std::optional<EditCommand> command;
  // Runs when the entry is chosen, carrying whatever it needs (a bookmark, a size) in its
  // captures. Entries without an action are shown disabled.
  std::function<void()> action;

  static MenuItem separator() {
    MenuItem item;
    item.kind = Kind::Separator;
    return item;
  }

  bool isSeparator() const { return kind == Kind::Separator; }
  // What the desktop shows: an entry without an action cannot be chosen.
  bool isEffectivelyEnabled() const { return enabled && (action || !submenu.empty()); }
};

}  // namespace wrenlight::platform
