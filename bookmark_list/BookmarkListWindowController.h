#pragma once

#include <memory>

#include "bookmark_list/BookmarkListViewController.h"
#include "bookmark_list/BookmarkListViewControllerDelegate.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "platform/Platform.h"

namespace wrenlight {

// The bookmarks manager window: titled "Bookmarks Manager", closable, miniaturisable and
// resizable, at the normal level, centred, with the bookmark list as its content. Closing it
// only hides it; the list and what it shows (search text, scroll position) stay for the next
// showing. Made once by the status bar controller and kept for the life of the process.
class BookmarkListWindowController {
 public:
  BookmarkListWindowController(platform::Platform& platform, BookmarkStore& bookmarks,
                               NotificationCenter& notifications,
                               std::weak_ptr<BookmarkListViewControllerDelegate> delegate);
  BookmarkListWindowController(const BookmarkListWindowController&) = delete;
  BookmarkListWindowController& operator=(const BookmarkListWindowController&) = delete;

  // Brings the window to the front with the keyboard in the search field.
  void showWindow();

  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<BookmarkListViewController>& listViewController() const {
    return listViewController_;
  }

 private:
  std::shared_ptr<BookmarkListViewController> listViewController_;
  std::shared_ptr<platform::Window> window_;
};

}  // namespace wrenlight
