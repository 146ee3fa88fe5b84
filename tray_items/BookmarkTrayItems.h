#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "model/Bookmark.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "platform/Platform.h"
#include "tray_items/BookmarkTrayItemIcons.h"
#include "tray_items/BookmarkTrayItemMenu.h"
#include "tray_items/BookmarkTrayItemsDelegate.h"

namespace wrenlight {

// The tray items of the bookmarks flagged for one of their own. It keeps one item per flagged
// bookmark in step with the store and turns clicks into actions (a left click opens the
// bookmark, a right click shows its context menu); what an item shows is its icons' job, the
// menu and its actions the menu's.
//
// Made once at start-up, through `create`, by whoever also holds the store and the status bar
// controller, and kept for the life of the process. It reads and changes bookmarks only
// through the store, and reaches the status bar controller only through its delegate.
class BookmarkTrayItems : public std::enable_shared_from_this<BookmarkTrayItems> {
 public:
  // What an item is known as on the desktop: this prefix and the bookmark's id.
  static constexpr std::string_view kStableIdPrefix = "wrenlight-";

  // Makes the items' keeper and its first items at once, before any delegate is set.
  static std::shared_ptr<BookmarkTrayItems> create(platform::Platform& platform,
                                                   BookmarkStore& bookmarks,
                                                   NotificationCenter& notifications);
  BookmarkTrayItems(const BookmarkTrayItems&) = delete;
  BookmarkTrayItems& operator=(const BookmarkTrayItems&) = delete;

  // Held weakly; without one, clicks that would open a bookmark inside the program do
  // nothing.
  void setDelegate(std::weak_ptr<BookmarkTrayItemsDelegate> delegate);

  // Brings the items in line with the stored bookmarks: one per flagged id, configured from
  // the last flagged record with that id.
  void syncStatusItems();

  std::weak_ptr<BookmarkTrayItemsDelegate> delegate() const { return delegate_; }
  const std::map<std::string, std::shared_ptr<platform::StatusItem>, std::less<>>& statusItems()
      const {
    return statusItems_;
  }

 private:
  BookmarkTrayItems(platform::Platform& platform, BookmarkStore& bookmarks,
                    NotificationCenter& notifications);
  void construct();

  // Follows a change of the store: only the items of the records it names, and their
  // pictures only when what an item shows changed.
  void bookmarksDidChange(const BookmarkChange& change);
  // Brings the item of `id` in line with `record`, the one it stands for now (none: the item
  // goes); its picture is made again only when `fields` holds something it shows.
  void syncStatusItem(const std::string& id, const BookmarkFieldSet& fields,
                      const Bookmark* record);
  void createStatusItem(const Bookmark& bookmark);
  void updateStatusItem(const std::shared_ptr<platform::StatusItem>& item,
                        const Bookmark& bookmark);
  void removeStatusItem(const std::string& id);
  // Shows what the bookmark's page says is unread (asked of the delegate) as the item's badge
  // and tool tip, or the bookmark's title as its tool tip when nothing is.
  void showUnreadCount(platform::StatusItem& item, const Bookmark& bookmark);
  // A click on the item of the bookmark with `id`.
  void statusItemClicked(const std::string& id, platform::StatusItem& sender,
                         platform::MouseButton button);

  platform::Platform& platform_;
  BookmarkStore& bookmarks_;
  NotificationCenter& notifications_;
  platform::StatusBar& statusBar_;
  std::shared_ptr<BookmarkTrayItemIcons> icons_;
  std::shared_ptr<BookmarkTrayItemMenu> menu_;

  std::weak_ptr<BookmarkTrayItemsDelegate> delegate_;
  std::map<std::string, std::shared_ptr<platform::StatusItem>, std::less<>> statusItems_;
  NotificationCenter::Registration bookmarksRegistration_;
  NotificationCenter::Registration unreadRegistration_;
};

}  // namespace wrenlight
