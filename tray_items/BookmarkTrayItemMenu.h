#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/Bookmark.h"
#include "model/BookmarkStore.h"
#include "platform/Platform.h"
#include "tray_items/BookmarkTrayItemsDelegate.h"

namespace wrenlight {

// The context menu of a bookmark's tray item, and its actions. Its entries carry the
// bookmark's id and the check mark they showed, and act on the record the item stands for as
// stored when chosen: the desktop may keep a menu it was given for a long while. The store
// announces what they change.
class BookmarkTrayItemMenu : public std::enable_shared_from_this<BookmarkTrayItemMenu> {
 public:
  BookmarkTrayItemMenu(platform::Platform& platform, BookmarkStore& bookmarks)
      : platform_(platform), bookmarks_(bookmarks) {}
  BookmarkTrayItemMenu(const BookmarkTrayItemMenu&) = delete;
  BookmarkTrayItemMenu& operator=(const BookmarkTrayItemMenu&) = delete;

  // Held weakly; without one, Detach Window does nothing.
  void setDelegate(std::weak_ptr<BookmarkTrayItemsDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The menu for `bookmark`, its check marks as the bookmark has them.
  platform::Menu menuFor(const Bookmark& bookmark);

  // The actions, for the item of the bookmark with `id`. A switch sets its flag to the
  // opposite of the check mark the user saw (`wasOn`).
  void detachWindow(const std::string& id);
  void toggleReloadOnOpen(const std::string& id, bool wasOn);
  void toggleAlwaysOnTop(const std::string& id, bool wasOn);
  void togglePrefersDetached(const std::string& id, bool wasOn);
  void toggleOpenInSystemBrowser(const std::string& id, bool wasOn);
  void changeUserAgent(const std::string& id, const std::optional<std::string>& agent);
  void changeIconSize(const std::string& id, double size);
  // Shows the Change Custom Icon dialog, and saves what it answers once it closes.
  void editCustomIcon(const std::string& id);
  void togglePinnedStatus(const std::string& id, bool wasOn);
  void removeFromMenubar(const std::string& id);

 private:
  platform::Platform& platform_;
  BookmarkStore& bookmarks_;
  std::weak_ptr<BookmarkTrayItemsDelegate> delegate_;
  // The bookmarks whose Change Custom Icon dialog is up: one dialog per bookmark.
  std::set<std::string, std::less<>> iconDialogsOpen_;
};

}  // namespace wrenlight
