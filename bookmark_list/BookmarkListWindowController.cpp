/*
 * Assembles the bookmarks window once, in the constructor, around a list controller it shares
 * ownership of; each later showing reuses both.
 */
#include "bookmark_list/BookmarkListWindowController.h"

#include <utility>

#include "model/Translation.h"

namespace wrenlight {

BookmarkListWindowController::BookmarkListWindowController(
    platform::Platform& platform, BookmarkStore& bookmarks, NotificationCenter& notifications,
    std::weak_ptr<BookmarkListViewControllerDelegate> delegate)
    : listViewController_(BookmarkListViewController::create(platform, bookmarks, notifications)) {
  platform::WindowStyle style;  // titled and closable
  style.miniaturizable = true;
  style.resizable = true;
  window_ =
      platform.makeWindow(platform::Rect{{0, 0}, BookmarkListViewController::kViewSize}, style);
  window_->setTitle(tr("Bookmarks Manager"));
  window_->setLevel(platform::WindowLevel::Normal);
  listViewController_->setDelegate(std::move(delegate));
  // This first request builds the list's view, so the list already follows the store before the
  // window is first shown.
  window_->setContent(listViewController_->view());
  window_->center();
}

void BookmarkListWindowController::showWindow() {
  window_->makeKeyAndOrderFront();
  // Runs on every showing, so a reopened window also starts in the search field, wherever the
  // keyboard was before.
  listViewController_->focusSearchField();
}

}  // namespace wrenlight
