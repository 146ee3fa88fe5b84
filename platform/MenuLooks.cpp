/*
 * Compares two menus entry by entry and descends into submenus, stopping at the first difference.
 */
#include "platform/MenuLooks.h"

#include <algorithm>

namespace wrenlight::platform {

bool looksTheSame(const Menu& a, const Menu& b) {
  // Passing both ends makes menus of different lengths unequal instead of reading past the shorter
  // one.
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const MenuItem& x, const MenuItem& y) {
        return x.kind == y.kind && x.title == y.title && x.keyEquivalent == y.keyEquivalent &&
               x.enabled == y.enabled && x.checked == y.checked && x.symbol == y.symbol &&
               x.command == y.command && x.accessibleDescription == y.accessibleDescription &&
               static_cast<bool>(x.action) == static_cast<bool>(y.action) &&
               looksTheSame(x.submenu, y.submenu);
      });
}

}  // namespace wrenlight::platform
