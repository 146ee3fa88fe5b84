#pragma once

#include <string>
#include <vector>

#include "platform/Menu.h"

namespace wrenlight::fake {

// The entry reached by following titles through submenus ({"Youtube", "Open in System
// Browser"}); null when there is none.
const platform::MenuItem* findItem(const platform::Menu& menu,
                                   const std::vector<std::string>& titlePath);

// Picks an entry as the user would: its action runs with (a copy of) the entry, so the menu
// may be rebuilt meanwhile. Fails the test, and answers false, when the entry is missing or
// could not be chosen (disabled, or without an action).
bool choose(const platform::Menu& menu, const std::vector<std::string>& titlePath);
bool choose(const platform::MenuItem& item);

// The titles of a menu's entries, a separator as "---".
std::vector<std::string> titles(const platform::Menu& menu);

}  // namespace wrenlight::fake
