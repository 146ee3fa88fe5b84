#include "tray_items/BookmarkTrayItemMenu.h"

#include "model/Presets.h"
#include "model/Translation.h"
#include "platform/Callbacks.h"
#include "tray_items/CustomIconDialog.h"
#include "tray_items/TrayItemRecord.h"

namespace wrenlight {

using platform::Menu;
using platform::MenuItem;
using platform::weakly;

Menu BookmarkTrayItemMenu::menuFor(const Bookmark& bookmark) {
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
                          void (BookmarkTrayItemMenu::*action)(const std::string&, bool)) {
    const bool on = bookmark.*flag;
    return entry(std::move(title), on, [id = bookmark.id, on, action](BookmarkTrayItemMenu& self) {
      (self.*action)(id, on);
    });
  };
  const auto command = [&](std::string title,
                           void (BookmarkTrayItemMenu::*action)(const std::string&)) {
    return entry(std::move(title), false,
                 [id = bookmark.id, action](BookmarkTrayItemMenu& self) { (self.*action)(id); });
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
    agents.push_back(entry(tr(preset.label), menuAgentRowIsChecked(preset, bookmark.userAgent),
                           [id = bookmark.id, agent](BookmarkTrayItemMenu& self) {
                             self.changeUserAgent(id, agent);
                           }));
  }
  Menu sizes;
  for (const IconSizePreset& preset : kMenuIconSizePresets) {
    sizes.push_back(entry(tr(preset.label), iconSizeRowMatches(preset, bookmark.menubarIconSize),
                          [id = bookmark.id, size = preset.size](BookmarkTrayItemMenu& self) {
                            self.changeIconSize(id, size);
                          }));
  }

  Menu menu;
  menu.push_back(command(tr("Detach Window"), &BookmarkTrayItemMenu::detachWindow));
  menu.push_back(MenuItem::separator());
  menu.push_back(toggle(tr("Reload on Every Open"), &Bookmark::shouldReloadOnOpen,
                        &BookmarkTrayItemMenu::toggleReloadOnOpen));
  menu.push_back(toggle(tr("Always on Top"), &Bookmark::isAlwaysOnTop,
                        &BookmarkTrayItemMenu::toggleAlwaysOnTop));
  menu.push_back(toggle(tr("Always Open in Window"), &Bookmark::prefersDetached,
                        &BookmarkTrayItemMenu::togglePrefersDetached));
  menu.push_back(toggle(tr("Open in System Browser"), &Bookmark::openInSystemBrowser,
                        &BookmarkTrayItemMenu::toggleOpenInSystemBrowser));
  menu.push_back(submenu(tr("Browser Agent"), std::move(agents)));
  menu.push_back(submenu(tr("Icon Size"), std::move(sizes)));
  menu.push_back(command(tr("Change Custom Icon..."), &BookmarkTrayItemMenu::editCustomIcon));
  menu.push_back(MenuItem::separator());
  menu.push_back(toggle(tr("Pin to Quick Access"), &Bookmark::isPinned,
                        &BookmarkTrayItemMenu::togglePinnedStatus));
  menu.push_back(command(tr("Remove from Menubar"), &BookmarkTrayItemMenu::removeFromMenubar));
  return menu;
}

// ---- the actions ----

void BookmarkTrayItemMenu::detachWindow(const std::string& id) {
  const Bookmark* record = trayItemRecord(bookmarks_, id);
  std::shared_ptr<BookmarkTrayItemsDelegate> delegate = delegate_.lock();
  if (record && delegate) {
    delegate->openDetachedWindow(Bookmark(*record));
  }
}

void BookmarkTrayItemMenu::toggleReloadOnOpen(const std::string& id, bool wasOn) {
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.shouldReloadOnOpen = !wasOn; });
}

void BookmarkTrayItemMenu::toggleAlwaysOnTop(const std::string& id, bool wasOn) {
  // An open detached window follows the stored flag through the store's announcement.
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.isAlwaysOnTop = !wasOn; });
}

void BookmarkTrayItemMenu::togglePrefersDetached(const std::string& id, bool wasOn) {
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.prefersDetached = !wasOn; });
}

void BookmarkTrayItemMenu::toggleOpenInSystemBrowser(const std::string& id, bool wasOn) {
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.openInSystemBrowser = !wasOn; });
}

void BookmarkTrayItemMenu::changeUserAgent(const std::string& id,
                                           const std::optional<std::string>& agent) {
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.userAgent = agent; });
}

void BookmarkTrayItemMenu::changeIconSize(const std::string& id, double size) {
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.menubarIconSize = size; });
}

void BookmarkTrayItemMenu::togglePinnedStatus(const std::string& id, bool wasOn) {
  saveTrayItemChange(bookmarks_, id, [&](Bookmark& b) { b.isPinned = !wasOn; });
}

void BookmarkTrayItemMenu::removeFromMenubar(const std::string& id) {
  // Every record with the id leaves the menu bar, so that the item goes whichever of them it
  // showed; the bookmarks stay.
  static_cast<void>(bookmarks_.removeFromMenuBar(id));
}

void BookmarkTrayItemMenu::editCustomIcon(const std::string& id) {
  const Bookmark* record = trayItemRecord(bookmarks_, id);
  if (!record) {
    return;
  }
  platform_.application().activate();
  // The menu stays choosable while the dialog is up (a desktop may keep it open): a second
  // choice for the same bookmark opens no second dialog. The platform has no call to raise an
  // open modal dialog, so the activation above, which brings a modal dialog waiting for its
  // answer forward when no new window is on its way, is all the second choice does.
  if (!iconDialogsOpen_.insert(id).second) {
    return;
  }
  auto dialog = std::make_shared<CustomIconDialog>(platform_.widgets(), *record);
  platform_.dialogs().beginAlert(
      dialog->alert(),
      weakly(weak_from_this(), [id, dialog](BookmarkTrayItemMenu& self, int response) {
        self.iconDialogsOpen_.erase(id);
        // Saving an unchanged dialog writes nothing, not even the size shown for a record
        // without.
        if (response != platform::kFirstButtonResponse || !dialog->isChanged()) {
          return;
        }
        // Into the record as stored now: the bookmarks file may have changed under the open
        // dialog (a sync, another program). A record no longer on the menu bar takes nothing.
        saveTrayItemChange(self.bookmarks_, id, [&](Bookmark& b) { dialog->applyTo(b); });
      }));
}

}  // namespace wrenlight
