// The context menu of a bookmark's tray item and its actions.

#include "menubar_items/CustomIconDialog.h"
#include "menubar_items/PinnedBookmarkManager.h"
#include "model/Presets.h"
#include "platform/Callbacks.h"

namespace wrenlight {

using platform::Menu;
using platform::MenuItem;
using platform::weakly;

void PinnedBookmarkManager::showContextMenu(const Bookmark& bookmark,
                                            platform::StatusItem& sender) {
  // Popped up, never attached: an attached menu would swallow the item's left clicks.
  sender.popUpMenu(contextMenu(bookmark));
}

Menu PinnedBookmarkManager::contextMenu(const Bookmark& bookmark) {
  const auto entry = [this](std::string title, bool checked, auto action) {
    MenuItem item;
    item.title = std::move(title);
    item.checked = checked;
    item.action = weakly(weak_from_this(), std::move(action));
    return item;
  };
  // A switch remembers the check mark it showed; the record it changes is looked up when it
  // is chosen.
  const auto toggle = [&](std::string title, bool Bookmark::*flag,
                          void (PinnedBookmarkManager::*action)(const std::string&, bool)) {
    const bool on = bookmark.*flag;
    return entry(std::move(title), on, [id = bookmark.id, on, action](PinnedBookmarkManager& self) {
      (self.*action)(id, on);
    });
  };
  const auto command = [&](std::string title,
                           void (PinnedBookmarkManager::*action)(const std::string&)) {
    return entry(std::move(title), false,
                 [id = bookmark.id, action](PinnedBookmarkManager& self) { (self.*action)(id); });
  };
  const auto submenu = [](std::string title, Menu entries) {
    MenuItem item;
    item.title = std::move(title);
    item.submenu = std::move(entries);
    return item;
  };

  Menu agents;
  for (const BrowserAgentPreset& preset : kMenuAgentPresets) {
    std::optional<std::string> agent;
    if (preset.agent) {
      agent = std::string(*preset.agent);
    }
    agents.push_back(entry(std::string(preset.label),
                           menuAgentRowIsChecked(preset, bookmark.userAgent),
                           [id = bookmark.id, agent](PinnedBookmarkManager& self) {
                             self.changeUserAgent(id, agent);
                           }));
  }
  Menu sizes;
  for (const IconSizePreset& preset : kMenuIconSizePresets) {
    sizes.push_back(entry(std::string(preset.label),
                          iconSizeRowMatches(preset, bookmark.menubarIconSize),
                          [id = bookmark.id, size = preset.size](PinnedBookmarkManager& self) {
                            self.changeIconSize(id, size);
                          }));
  }

  Menu menu;
  menu.push_back(command("Detach Window", &PinnedBookmarkManager::detachWindow));
  menu.push_back(MenuItem::separator());
  menu.push_back(toggle("Reload on Every Open", &Bookmark::shouldReloadOnOpen,
                        &PinnedBookmarkManager::toggleReloadOnOpen));
  menu.push_back(
      toggle("Always on Top", &Bookmark::isAlwaysOnTop, &PinnedBookmarkManager::toggleAlwaysOnTop));
  menu.push_back(toggle("Always Open in Window", &Bookmark::prefersDetached,
                        &PinnedBookmarkManager::togglePrefersDetached));
  menu.push_back(toggle("Open in System Browser", &Bookmark::openInSystemBrowser,
                        &PinnedBookmarkManager::toggleOpenInSystemBrowser));
  menu.push_back(submenu("Browser Agent", std::move(agents)));
  menu.push_back(submenu("Icon Size", std::move(sizes)));
  menu.push_back(command("Change Custom Icon...", &PinnedBookmarkManager::editCustomIcon));
  menu.push_back(MenuItem::separator());
  menu.push_back(toggle("Pin to Quick Access", &Bookmark::isPinned,
                        &PinnedBookmarkManager::togglePinnedStatus));
  menu.push_back(command("Remove from Menubar", &PinnedBookmarkManager::removeFromMenubar));
  return menu;
}

// ---- the actions ----

void PinnedBookmarkManager::saveChange(const std::string& id,
                                       const std::function<void(Bookmark&)>& change) {
  // The menu may have been built a while ago (the desktop keeps the exported one): the one
  // change goes into the record as it is now, so that nothing stored since is undone.
  const std::optional<std::size_t> position = bookmarks_.menuBarPositionOf(id);
  if (!position) {
    return;
  }
  Bookmark changed = bookmarks_.bookmarks()[*position];
  change(changed);
  // A failed save is kept in memory and told by the bookmarks file's keeper.
  static_cast<void>(bookmarks_.replaceBookmark(*position, std::move(changed)));
}

void PinnedBookmarkManager::detachWindow(const std::string& id) {
  const Bookmark* record = itemRecord(id);
  std::shared_ptr<PinnedBookmarkManagerDelegate> delegate = delegate_.lock();
  if (record && delegate) {
    delegate->openDetachedWindow(Bookmark(*record));
  }
}

void PinnedBookmarkManager::toggleReloadOnOpen(const std::string& id, bool wasOn) {
  saveChange(id, [&](Bookmark& b) { b.shouldReloadOnOpen = !wasOn; });
}

void PinnedBookmarkManager::toggleAlwaysOnTop(const std::string& id, bool wasOn) {
  // An open detached window follows the stored flag through the store's announcement.
  saveChange(id, [&](Bookmark& b) { b.isAlwaysOnTop = !wasOn; });
}

void PinnedBookmarkManager::togglePrefersDetached(const std::string& id, bool wasOn) {
  saveChange(id, [&](Bookmark& b) { b.prefersDetached = !wasOn; });
}

void PinnedBookmarkManager::toggleOpenInSystemBrowser(const std::string& id, bool wasOn) {
  saveChange(id, [&](Bookmark& b) { b.openInSystemBrowser = !wasOn; });
}

void PinnedBookmarkManager::changeUserAgent(const std::string& id,
                                            const std::optional<std::string>& agent) {
  saveChange(id, [&](Bookmark& b) { b.userAgent = agent; });
}

void PinnedBookmarkManager::changeIconSize(const std::string& id, double size) {
  saveChange(id, [&](Bookmark& b) { b.menubarIconSize = size; });
}

void PinnedBookmarkManager::togglePinnedStatus(const std::string& id, bool wasOn) {
  saveChange(id, [&](Bookmark& b) { b.isPinned = !wasOn; });
}

void PinnedBookmarkManager::removeFromMenubar(const std::string& id) {
  // Every record with the id leaves the menu bar, so that the item goes whichever of them it
  // showed; the bookmarks stay.
  static_cast<void>(bookmarks_.removeFromMenuBar(id));
}

void PinnedBookmarkManager::editCustomIcon(const std::string& id) {
  const Bookmark* record = itemRecord(id);
  if (!record) {
    return;
  }
  platform_.application().activate();
  // The menu stays choosable while the dialog runs (a desktop may keep it open): a second
  // choice for the same bookmark opens no second dialog. The platform has no call to raise a
  // running modal dialog, so the activation above, which brings a modal dialog waiting for
  // its answer forward when no new window is on its way, is all the second choice does.
  if (!iconDialogsOpen_.insert(id).second) {
    return;
  }
  CustomIconDialog dialog(platform_.widgets(), *record);
  const int response = platform_.dialogs().runModal(dialog.alert());
  iconDialogsOpen_.erase(id);
  // Saving an unchanged dialog writes nothing, not even the size shown for a record without.
  if (response != platform::kFirstButtonResponse || !dialog.isChanged()) {
    return;
  }
  saveChange(id, [&](Bookmark& b) { dialog.applyTo(b); });
}

}  // namespace wrenlight
