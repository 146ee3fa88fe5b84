#include "platform/gtk/tray/ChoosableParents.h"

namespace wrenlight::gtk {
namespace {

// What an entry shows, without what it holds: no submenu or action.
// Copying only this keeps the shaping linear in the size of the menu, where copying whole
// entries would copy every submenu once more for each level above it.
platform::MenuItem shownPart(const platform::MenuItem& entry) {
  platform::MenuItem shown;
  shown.kind = entry.kind;
  shown.title = entry.title;
  shown.keyEquivalent = entry.keyEquivalent;
  shown.enabled = entry.enabled;
  shown.checked = entry.checked;
  shown.symbolName = entry.symbolName;
  shown.command = entry.command;
  return shown;
}

void appendShaped(const platform::Menu& menu, platform::Menu& shown) {
  shown.reserve(shown.size() + menu.size());
  for (const platform::MenuItem& entry : menu) {
    if (entry.submenu.empty()) {
      shown.push_back(entry);
      continue;
    }
    if (!entry.action) {
      platform::MenuItem same = shownPart(entry);
      appendShaped(entry.submenu, same.submenu);
      shown.push_back(std::move(same));
      continue;
    }
    platform::MenuItem self = shownPart(entry);
    self.action = entry.action;

    platform::MenuItem folder = shownPart(entry);
    folder.keyEquivalent.clear();
    folder.submenu.reserve(entry.submenu.size() + 2);
    folder.submenu.push_back(std::move(self));
    folder.submenu.push_back(platform::MenuItem::separator());
    appendShaped(entry.submenu, folder.submenu);
    shown.push_back(std::move(folder));
  }
}

}  // namespace

platform::Menu withChoosableParents(const platform::Menu& menu) {
  platform::Menu shown;
  appendShaped(menu, shown);
  return shown;
}

}  // namespace wrenlight::gtk
