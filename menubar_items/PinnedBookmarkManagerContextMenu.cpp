// The context menu of a bookmark's tray item and its actions.

#include "menubar_items/CustomIconDialog.h"
#include "menubar_items/PinnedBookmarkManager.h"
#include "model/Notifications.h"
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
  // Every entry carries its own copy of the bookmark as it is now.
  const auto entry = [this](std::string title, bool checked, auto action) {
    MenuItem item;
    item.title = std::move(title);
    item.checked = checked;
    item.action = weakly(weak_from_this(), std::move(action));
    return item;
  };
  const auto withBookmark = [&bookmark](void (PinnedBookmarkManager::*action)(const Bookmark&)) {
    return [bookmark, action](PinnedBookmarkManager& self) { (self.*action)(bookmark); };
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
    agents.push_back(entry(
        std::string(preset.label), menuAgentRowIsChecked(preset, bookmark.userAgent),
        [bookmark, agent](PinnedBookmarkManager& self) { self.changeUserAgent(bookmark, agent); }));
  }
  Menu sizes;
  for (const IconSizePreset& preset : kMenuIconSizePresets) {
    sizes.push_back(entry(std::string(preset.label),
                          iconSizeRowMatches(preset, bookmark.menubarIconSize),
                          [bookmark, size = preset.size](PinnedBookmarkManager& self) {
                            self.changeIconSize(bookmark, size);
                          }));
  }

  Menu menu;
  menu.push_back(entry("Detach Window", false, withBookmark(&PinnedBookmarkManager::detachWindow)));
  menu.push_back(MenuItem::separator());
  menu.push_back(entry("Reload on Every Open", bookmark.shouldReloadOnOpen,
                       withBookmark(&PinnedBookmarkManager::toggleReloadOnOpen)));
  menu.push_back(entry("Always on Top", bookmark.isAlwaysOnTop,
                       withBookmark(&PinnedBookmarkManager::toggleAlwaysOnTop)));
  menu.push_back(entry("Always Open in Window", bookmark.prefersDetached,
                       withBookmark(&PinnedBookmarkManager::togglePrefersDetached)));
  menu.push_back(entry("Open in System Browser", bookmark.openInSystemBrowser,
                       withBookmark(&PinnedBookmarkManager::toggleOpenInSystemBrowser)));
  menu.push_back(submenu("Browser Agent", std::move(agents)));
  menu.push_back(submenu("Icon Size", std::move(sizes)));
  menu.push_back(
      entry("Change Custom Icon...", false, withBookmark(&PinnedBookmarkManager::editCustomIcon)));
  menu.push_back(MenuItem::separator());
  menu.push_back(entry("Pin to Quick Access", bookmark.isPinned,
                       withBookmark(&PinnedBookmarkManager::togglePinnedStatus)));
  menu.push_back(
      entry("Remove from Menubar", false, withBookmark(&PinnedBookmarkManager::removeFromMenubar)));
  return menu;
}

// ---- the actions ----

Bookmark PinnedBookmarkManager::currentRecord(const Bookmark& carried) const {
  if (const Bookmark* stored = bookmarks_.bookmarkWithId(carried.id)) {
    return *stored;
  }
  // Gone meanwhile: saving the copy then finds no record and writes nothing.
  return carried;
}

Bookmark PinnedBookmarkManager::saveChange(const Bookmark& carried,
                                           const std::function<void(Bookmark&)>& change) {
  // The menu may have been built a while ago (the desktop keeps the exported one), and some
  // changes (a dragged size, the bookmark list's switches) announce nothing; writing back the
  // carried copy whole would undo them. So the one change goes into the record as it is now.
  Bookmark changed = currentRecord(carried);
  change(changed);
  bookmarks_.updateBookmark(changed);
  return changed;
}

void PinnedBookmarkManager::postBookmarksDidChange() {
  notifications_.post(kBookmarksDidChange);
}

void PinnedBookmarkManager::detachWindow(const Bookmark& bookmark) {
  if (std::shared_ptr<PinnedBookmarkManagerDelegate> delegate = delegate_.lock()) {
    delegate->openDetachedWindow(currentRecord(bookmark));
  }
}

// Each switch sets the flag to the opposite of the check mark the user saw.

void PinnedBookmarkManager::toggleReloadOnOpen(const Bookmark& bookmark) {
  saveChange(bookmark, [&](Bookmark& b) { b.shouldReloadOnOpen = !bookmark.shouldReloadOnOpen; });
  postBookmarksDidChange();
}

void PinnedBookmarkManager::toggleAlwaysOnTop(const Bookmark& bookmark) {
  const Bookmark saved =
      saveChange(bookmark, [&](Bookmark& b) { b.isAlwaysOnTop = !bookmark.isAlwaysOnTop; });
  // An open detached window takes the new level before anything is redrawn.
  if (std::shared_ptr<PinnedBookmarkManagerDelegate> delegate = delegate_.lock()) {
    delegate->updateAlwaysOnTop(saved);
  }
  postBookmarksDidChange();
}

void PinnedBookmarkManager::togglePrefersDetached(const Bookmark& bookmark) {
  saveChange(bookmark, [&](Bookmark& b) { b.prefersDetached = !bookmark.prefersDetached; });
  postBookmarksDidChange();
}

void PinnedBookmarkManager::toggleOpenInSystemBrowser(const Bookmark& bookmark) {
  saveChange(bookmark, [&](Bookmark& b) { b.openInSystemBrowser = !bookmark.openInSystemBrowser; });
  postBookmarksDidChange();
}

void PinnedBookmarkManager::changeUserAgent(const Bookmark& bookmark,
                                            const std::optional<std::string>& agent) {
  saveChange(bookmark, [&](Bookmark& b) { b.userAgent = agent; });
  postBookmarksDidChange();
}

void PinnedBookmarkManager::changeIconSize(const Bookmark& bookmark, double size) {
  saveChange(bookmark, [&](Bookmark& b) { b.menubarIconSize = size; });
  postBookmarksDidChange();
}

void PinnedBookmarkManager::togglePinnedStatus(const Bookmark& bookmark) {
  saveChange(bookmark, [&](Bookmark& b) { b.isPinned = !bookmark.isPinned; });
  postBookmarksDidChange();
}

void PinnedBookmarkManager::removeFromMenubar(const Bookmark& bookmark) {
  // The flag is always set while the item exists, so the toggle clears it; the bookmark stays.
  bookmarks_.toggleAddedToMenuBar(bookmark.id);
  postBookmarksDidChange();
}

void PinnedBookmarkManager::editCustomIcon(const Bookmark& bookmark) {
  platform_.application().activate();
  CustomIconDialog dialog(platform_.widgets(), bookmark);
  if (platform_.dialogs().runModal(dialog.alert()) != platform::kFirstButtonResponse) {
    return;
  }
  saveChange(bookmark, [&](Bookmark& b) { dialog.applyTo(b); });
  postBookmarksDidChange();
}

}  // namespace wrenlight
