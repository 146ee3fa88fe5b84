#include "platform/gtk/tray/ChoosableParents.h"

#include <memory>

namespace wrenlight::gtk {

platform::Menu withChoosableParents(const platform::Menu& menu) {
  platform::Menu shown;
  shown.reserve(menu.size());
  for (const platform::MenuItem& entry : menu) {
    if (entry.submenu.empty() || !entry.action) {
      platform::MenuItem same = entry;
      same.submenu = withChoosableParents(entry.submenu);
      shown.push_back(std::move(same));
      continue;
    }
    // The action is handed the entry as it was given, submenu and all, as it would be where
    // a parent can be chosen.
    auto parent = std::make_shared<const platform::MenuItem>(entry);
    platform::MenuItem self = entry;
    self.submenu.clear();
    self.action = [parent] { parent->action(); };

    platform::MenuItem folder = entry;
    folder.action = nullptr;
    folder.keyEquivalent.clear();
    folder.submenu.clear();
    folder.submenu.reserve(entry.submenu.size() + 2);
    folder.submenu.push_back(std::move(self));
    folder.submenu.push_back(platform::MenuItem::separator());
    for (platform::MenuItem& child : withChoosableParents(entry.submenu)) {
      folder.submenu.push_back(std::move(child));
    }
    shown.push_back(std::move(folder));
  }
  return shown;
}

}  // namespace wrenlight::gtk
