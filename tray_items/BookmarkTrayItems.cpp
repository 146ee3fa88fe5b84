#include "tray_items/BookmarkTrayItems.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "model/Notifications.h"
#include "model/UnreadCount.h"
#include "model/Url.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"
#include "tray_items/TrayItemRecord.h"

namespace wrenlight {

using platform::weakly;

std::shared_ptr<BookmarkTrayItems> BookmarkTrayItems::create(platform::Platform& platform,
                                                             BookmarkStore& bookmarks,
                                                             NotificationCenter& notifications) {
  std::shared_ptr<BookmarkTrayItems> items(
      new BookmarkTrayItems(platform, bookmarks, notifications));
  items->construct();
  return items;
}

BookmarkTrayItems::BookmarkTrayItems(platform::Platform& platform, BookmarkStore& bookmarks,
                                     NotificationCenter& notifications)
    : platform_(platform),
      bookmarks_(bookmarks),
      notifications_(notifications),
      statusBar_(platform.statusBar()),
      icons_(std::make_shared<BookmarkTrayItemIcons>(platform)),
      menu_(std::make_shared<BookmarkTrayItemMenu>(platform, bookmarks)) {}

void BookmarkTrayItems::setDelegate(std::weak_ptr<BookmarkTrayItemsDelegate> delegate) {
  menu_->setDelegate(delegate);
  delegate_ = std::move(delegate);
}

void BookmarkTrayItems::construct() {
  bookmarksRegistration_ = notifications_.addObserver(
      kBookmarksDidChange,
      weakly(weak_from_this(), [](BookmarkTrayItems& self, const BookmarkChange& change) {
        self.bookmarksDidChange(change);
      }));
  unreadRegistration_ = notifications_.addObserver(
      kUnreadCountDidChange,
      weakly(weak_from_this(), [](BookmarkTrayItems& self, const std::string& id) {
        const Bookmark* stored = trayItemRecord(self.bookmarks_, id);
        if (auto item = self.statusItems_.find(id); item != self.statusItems_.end() && stored) {
          self.showUnreadCount(*item->second, *stored);
        }
      }));
  syncStatusItems();
}

// ---- keeping the items in step ----

void BookmarkTrayItems::syncStatusItems() {
  const std::vector<Bookmark> wanted = bookmarks_.menuBarBookmarks();
  std::vector<std::string> stale;
  for (const auto& [id, item] : statusItems_) {
    const bool isWanted =
        std::any_of(wanted.begin(), wanted.end(),
                    [&id](const Bookmark& bookmark) { return bookmark.id == id; });
    if (!isWanted) {
      stale.push_back(id);
    }
  }
  for (const std::string& id : stale) {
    removeStatusItem(id);
  }
  for (const Bookmark& bookmark : wanted) {
    if (auto found = statusItems_.find(bookmark.id); found != statusItems_.end()) {
      // A copy of the pointer: the item must outlive its own update.
      std::shared_ptr<platform::StatusItem> item = found->second;
      updateStatusItem(item, bookmark);
    } else {
      createStatusItem(bookmark);
    }
  }
}

void BookmarkTrayItems::bookmarksDidChange(const BookmarkChange& change) {
  if (change.reset) {
    syncStatusItems();
    return;
  }
  // Each id once, with everything that changed in any of its records; in the order the
  // records were named, so that new items appear in list order.
  std::vector<std::string> order;
  std::unordered_map<std::string, BookmarkFieldSet> changed;
  for (const BookmarkChange::Record& record : change.records) {
    auto [entry, isNew] = changed.try_emplace(record.id);
    entry->second |= record.fields;
    if (isNew) {
      order.push_back(record.id);
    }
  }
  if (order.size() == 1) {
    syncStatusItem(order.front(), changed[order.front()],
                   trayItemRecord(bookmarks_, order.front()));
    return;
  }
  // Many records at once (an import): the record each item stands for is found in one pass
  // over the list rather than one per id.
  std::unordered_map<std::string_view, std::size_t> lastFlagged;
  const std::vector<Bookmark>& stored = bookmarks_.bookmarks();
  for (std::size_t position = 0; position < stored.size(); ++position) {
    if (stored[position].isAddedToMenuBar) {
      lastFlagged[stored[position].id] = position;
    }
  }
  for (const std::string& id : order) {
    auto found = lastFlagged.find(id);
    syncStatusItem(id, changed[id], found == lastFlagged.end() ? nullptr : &stored[found->second]);
  }
}

void BookmarkTrayItems::syncStatusItem(const std::string& id, const BookmarkFieldSet& fields,
                                       const Bookmark* record) {
  if (!record) {
    removeStatusItem(id);
    return;
  }
  auto found = statusItems_.find(id);
  if (found == statusItems_.end()) {
    createStatusItem(*record);
    return;
  }
  // A copy of the pointer: the item must outlive its own update.
  std::shared_ptr<platform::StatusItem> item = found->second;
  // What decides the picture: its own fields, the address (the site's icon) and the title
  // (the letter shown when nothing else could be had). A change of the flag itself counts
  // too: the record the item stands for may now be another one with the same id.
  static const BookmarkFieldSet kShownFields = BookmarkFieldSet::of(
      &Bookmark::iconURL, &Bookmark::sfSymbolName, &Bookmark::customEmoji,
      &Bookmark::menubarIconSize, &Bookmark::url, &Bookmark::title, &Bookmark::isAddedToMenuBar);
  if (fields.intersects(kShownFields)) {
    updateStatusItem(item, *record);
    return;
  }
  // The menu the desktop shows by itself follows the bookmark's new flags.
  item->refreshContextMenu();
}

void BookmarkTrayItems::removeStatusItem(const std::string& id) {
  auto found = statusItems_.find(id);
  if (found == statusItems_.end()) {
    return;
  }
  std::shared_ptr<platform::StatusItem> item = std::move(found->second);
  statusItems_.erase(found);
  icons_->forget(id);
  statusBar_.removeStatusItem(*item);
  // "Remove from Menubar" chosen in this very item's menu ends up here while the desktop is
  // still delivering that choice: the item is let go of on a later pass.
  platform_.application().postToMainQueue([item] {});
}

void BookmarkTrayItems::createStatusItem(const Bookmark& bookmark) {
  std::shared_ptr<platform::StatusItem> item =
      statusBar_.makeStatusItem(std::string(kStableIdPrefix) + bookmark.id);
  statusItems_[bookmark.id] = item;
  // Nothing shows until the icon is known.
  item->setTitle("");
  item->setImagePosition(platform::ImagePosition::ImageOnly);
  icons_->configure(item, bookmark);
  showUnreadCount(*item, bookmark);

  // The item holds its handlers, so they hold it (and its keeper) only weakly.
  const std::weak_ptr<platform::StatusItem> weakItem = item;
  item->setClickHandler(
      weakly(weak_from_this(),
             [weakItem, id = bookmark.id](BookmarkTrayItems& self, platform::MouseButton button) {
               if (std::shared_ptr<platform::StatusItem> sender = weakItem.lock()) {
                 self.statusItemClicked(id, *sender, button);
               }
             }));
  // Most trays show an item's menu by themselves on a secondary click, without telling the
  // program; the menu they show is built from the bookmark as stored when they ask.
  item->setContextMenuProvider(
      [weakSelf = weak_from_this(), id = bookmark.id]() -> std::optional<platform::Menu> {
        std::shared_ptr<BookmarkTrayItems> self = weakSelf.lock();
        if (!self) {
          return std::nullopt;
        }
        // The record the item shows, not merely the first with its id.
        const Bookmark* stored = trayItemRecord(self->bookmarks_, id);
        if (!stored) {
          return std::nullopt;
        }
        return self->menu_->menuFor(*stored);
      });
}

void BookmarkTrayItems::updateStatusItem(const std::shared_ptr<platform::StatusItem>& item,
                                         const Bookmark& bookmark) {
  showUnreadCount(*item, bookmark);
  // A picture already shown stays until a finished download replaces it.
  item->setTitle("");
  item->setImagePosition(platform::ImagePosition::ImageOnly);
  icons_->configure(item, bookmark);
  // The menu the desktop shows by itself follows the bookmark's new flags.
  item->refreshContextMenu();
}

void BookmarkTrayItems::showUnreadCount(platform::StatusItem& item, const Bookmark& bookmark) {
  std::shared_ptr<BookmarkTrayItemsDelegate> delegate = delegate_.lock();
  const int count = delegate ? delegate->unreadCount(bookmark.id) : 0;
  if (count <= 0) {
    item.setBadge(std::nullopt);
    item.setToolTip(platform::shownTitle(bookmark.title));
    item.setAccessibleName("");
    return;
  }
  item.setBadge(platform::Badge{unreadBadgeLabel(count)});
  item.setToolTip(unreadToolTip(count));
  // The tool tip no longer names the bookmark, which a screen reader needs; the desktop reads
  // the item's accessible name first.
  item.setAccessibleName(
      platform::shownTitleFollowedBy(bookmark.title, ", " + unreadToolTip(count)));
}

// ---- clicks ----

void BookmarkTrayItems::statusItemClicked(const std::string& id, platform::StatusItem& sender,
                                          platform::MouseButton button) {
  // Only the primary and the secondary button act on an item.
  if (button == platform::MouseButton::Middle) {
    return;
  }
  const Bookmark* stored = trayItemRecord(bookmarks_, id);
  if (!stored) {
    return;
  }
  // A copy: what follows may change the store.
  const Bookmark bookmark = *stored;
  if (button == platform::MouseButton::Right) {
    // Popped up, never attached: an attached menu would swallow the item's left clicks.
    sender.popUpMenu(menu_->menuFor(bookmark));
    return;
  }
  if (bookmark.openInSystemBrowser) {
    const std::string address = normalizedAddress(bookmark.url);
    if (parseURL(address)) {
      platform_.workspace().openURL(address);
    }
    return;
  }
  if (std::shared_ptr<BookmarkTrayItemsDelegate> delegate = delegate_.lock()) {
    delegate->openBookmarkFromMenubar(bookmark, sender);
  }
}

}  // namespace wrenlight
