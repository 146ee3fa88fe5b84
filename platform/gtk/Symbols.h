#pragma once

#include <string>
#include <string_view>

namespace wrenlight::gtk {

// The freedesktop icon name that stands for one of the program's symbol names ("safari",
// "chevron.left", ...), or empty when there is none. The symbol name is tried as an icon
// name of the theme too, so a user can name any icon the theme has.
std::string iconNameForSymbol(std::string_view symbolName);

}  // namespace wrenlight::gtk
