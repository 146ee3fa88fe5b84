#pragma once

#include "model/Bookmark.h"

namespace wrenlight {

// What the bookmarks manager asks of the status bar controller.
class BookmarkListViewControllerDelegate {
 public:
  virtual ~BookmarkListViewControllerDelegate() = default;
  // Rebuilds the main tray menu from the store.
  virtual void setupMenu() = 0;
  virtual void updateAlwaysOnTop(const Bookmark& bookmark) = 0;
  virtual void openBookmarkInPopover(const Bookmark& bookmark) = 0;
};

}  // namespace wrenlight
