#pragma once

#include <string>
#include <string_view>

#include "platform/Symbol.h"

namespace wrenlight::gtk {

// The freedesktop icon name that draws one of the program's own symbols. Icons the desktop's
// theme lacks are shipped in data/icons. The name lives as long as the program and ends in a
// null character, so that its data() can go to GTK as it is.
std::string_view iconNameForSymbol(platform::Symbol symbol);

// The freedesktop icon name for a symbol a user named by text ("globe", "star.fill", ...), or
// empty when there is none. The text is tried as an icon name of the theme too, so a user
// can name any icon the theme has.
std::string iconNameForSymbolName(std::string_view symbolName);

}  // namespace wrenlight::gtk
