#pragma once

#include <string_view>

#include "model/Bookmark.h"
#include "platform/StatusBar.h"

namespace wrenlight {

// What the bookmark tray items ask of the status bar controller.
class BookmarkTrayItemsDelegate {
 public:
  virtual ~BookmarkTrayItemsDelegate() = default;
  // Shows the bookmark's page; in the popover, it hangs below `item`.
  virtual void openBookmarkFromMenubar(const Bookmark& bookmark, platform::StatusItem& item) = 0;
  virtual void openDetachedWindow(const Bookmark& bookmark) = 0;
  // What the page of the bookmark with `id` says is unread, 0 when nothing (or no page is
  // open); kUnreadCountDidChange tells of every change.
  virtual int unreadCount(std::string_view id) const = 0;
};

}  // namespace wrenlight
