#pragma once

#include "platform/Menu.h"

namespace wrenlight::platform {

// The menu as Linux menus can show it. There a parent entry only opens its submenu and can
// never be chosen itself, so an entry that has both an action and a submenu would lose its
// action. Such an entry becomes a plain parent whose submenu starts with an entry of the
// same title that runs the parent's action; a separator follows, then the entries of its own
// submenu. Its key equivalent moves to that first entry, which is the one the key stands for.
// Entries with a submenu and no action, and everything else, stay as they are, at every depth.
Menu withChoosableParents(const Menu& menu);

}  // namespace wrenlight::platform
