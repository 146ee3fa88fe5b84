#pragma once

#include "platform/Menu.h"

namespace wrenlight::platform {

// Whether two menus look the same to whoever shows them: the same entries in the same places,
// each with the same kind, title, key equivalent, symbol, check mark, edit command, accessible
// description (a screen reader reads it), and the same answer to whether it can be chosen,
// with submenus that look the same. What the actions do is not compared: two menus built
// from the same data at different times look the same, though each entry carries its own
// copy of that data.
bool looksTheSame(const Menu& a, const Menu& b);

}  // namespace wrenlight::platform
