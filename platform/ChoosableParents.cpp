#include "platform/ChoosableParents.h"

namespace wrenlight::platform {
namespace {

// What an entry shows, without what it holds: no submenu or action.
// Copying only this keeps the shaping linear in the size of the menu, where copying whole
// entries would copy every submenu once more for each level above it.
MenuItem shownPart(const MenuItem& entry) {
  MenuItem shown;
  shown.kind = entry.kind;
  shown.title = entry.title;
  shown.keyEquivalent = entry.keyEquivalent;
  shown.enabled = entry.enabled;
  shown.checked = entry.checked;
  shown.symbol = entry.symbol;
  shown.accessibleDescription = entry.accessibleDescription;
  shown.command = entry.command;
  return shown;
}

void appendShaped(const Menu& menu, Menu& shown) {
  shown.reserve(shown.size() + menu.size());
  for (const MenuItem& entry : menu) {
    if (entry.submenu.empty()) {
      shown.push_back(entry);
      continue;
    }
    if (!entry.action) {
      MenuItem same = shownPart(entry);
      appendShaped(entry.submenu, same.submenu);
      shown.push_back(std::move(same));
      continue;
    }
    MenuItem self = shownPart(entry);
    self.action = entry.action;

    MenuItem folder = shownPart(entry);
    folder.keyEquivalent.clear();
    folder.submenu.reserve(entry.submenu.size() + 2);
    folder.submenu.push_back(std::move(self));
    folder.submenu.push_back(MenuItem::separator());
    appendShaped(entry.submenu, folder.submenu);
    shown.push_back(std::move(folder));
  }
}

}  // namespace

Menu withChoosableParents(const Menu& menu) {
  Menu shown;
  appendShaped(menu, shown);
  return shown;
}

}  // namespace wrenlight::platform
