#pragma once

#include "model/Bookmark.h"

namespace wrenlight {

// What the bookmarks manager asks of the status bar controller.
class BookmarkListViewControllerDelegate {
 public:
  virtual ~BookmarkListViewControllerDelegate() = default;
  virtual void openBookmarkInPopover(const Bookmark& bookmark) = 0;
};

}  // namespace wrenlight
