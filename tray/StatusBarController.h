#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bookmark_list/BookmarkListViewControllerDelegate.h"
#include "browser/BrowserViewController.h"
#include "browser/PageNotificationRelay.h"
#include "browser/SitePermissionController.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "platform/Platform.h"
#include "tray_items/BookmarkTrayItemsDelegate.h"

namespace wrenlight {

class AboutWindowController;
class BookmarkListWindowController;
class SettingsWindowController;

// The hub of the user interface: the main tray item and its menu, the one popover and every
// way a bookmark is opened, the browser views kept per bookmark, and the detached windows.
// Made once at start-up, through `create`, and kept for the life of the process.
class StatusBarController : public BrowserViewControllerDelegate,
                            public BookmarkTrayItemsDelegate,
                            public BookmarkListViewControllerDelegate,
                            public std::enable_shared_from_this<StatusBarController> {
 public:
  static constexpr std::string_view kMainItemId = "wrenlight";

  static std::shared_ptr<StatusBarController> create(platform::Platform& platform,
                                                     BookmarkStore& bookmarks,
                                                     NotificationCenter& notifications);
  StatusBarController(const StatusBarController&) = delete;
  StatusBarController& operator=(const StatusBarController&) = delete;
  ~StatusBarController() override;

  // Builds the main menu afresh from the stored bookmarks and attaches it to the tray item.
  void setupMenu();

  // The browser view for a bookmark (made and loaded on first request), or, without one, the
  // general one, which no bookmark's id can reach.
  std::shared_ptr<BrowserViewController> getBrowserViewController(
      const std::optional<Bookmark>& bookmark);

  // Menu and tray actions.
  void statusBarButtonClicked();
  void showBrowserWindow();
  // The actions of a pinned bookmark's entries, with the bookmark as the store has it now.
  void pinnedBookmarkClicked(const Bookmark& bookmark);
  void openInSystemBrowserClicked(const Bookmark& bookmark);
  void showBookmarkList();
  void showSettings();
  void showAbout();
  void openAppWebsite();
  void quitApp();

  // BookmarkTrayItemsDelegate
  void openBookmarkFromMenubar(const Bookmark& bookmark, platform::StatusItem& item) override;
  void openDetachedWindow(const Bookmark& bookmark) override;
  int unreadCount(std::string_view id) const override;

  // BookmarkListViewControllerDelegate
  void openBookmarkInPopover(const Bookmark& bookmark) override;

  // BrowserViewControllerDelegate
  void browserViewControllerDidResize(BrowserViewController& controller, double width,
                                      double height) override;
  // The pinned entry's title shows the count, the main item a dot for a bookmark without an
  // item of its own, and the bookmark's own item is told through kUnreadCountDidChange.
  void browserViewControllerUnreadCountDidChange(BrowserViewController& controller) override;
  void browserViewControllerDidRequestPermission(
      BrowserViewController& controller,
      std::shared_ptr<platform::PermissionRequest> request) override;
  void browserViewControllerDidShowNotification(
      BrowserViewController& controller,
      std::shared_ptr<platform::PageNotification> notification) override;

  // Where pages' permission requests are answered, and how a bookmark's own tray item is found
  // (none when it has none), for showing a page under it when its notification is clicked.
  // Until then every request is refused and every notification dropped.
  void setSitePermissions(std::shared_ptr<SitePermissionController> permissions,
                          std::function<platform::StatusItem*(std::string_view id)> bookmarkItem);
  // Shows the page of `view` where it lives: its detached window brought forward, or the
  // popover under its bookmark's own tray item, or under the main one.
  void showPage(const BrowserViewController& view);
  PageNotificationRelay& pageNotifications() const { return *pageNotifications_; }

  void popoverDidClose();
  void settingsDidChange();
  // Follows a change of the store: the menu when something it shows changed, the level of
  // open detached windows when their bookmark's flag did.
  void bookmarksDidChange(const BookmarkChange& change);

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  platform::Popover& popover() const { return *popover_; }
  // The browser view the popover shows now, if any.
  std::shared_ptr<BrowserViewController> popoverContent() const { return popoverContent_.lock(); }
  const std::map<std::string, std::shared_ptr<BrowserViewController>, std::less<>>&
  browserViewControllers() const {
    return browserViewControllers_;
  }
  const std::shared_ptr<BrowserViewController>& generalBrowserViewController() const {
    return generalBrowserViewController_;
  }
  const std::map<std::string, std::shared_ptr<platform::Window>, std::less<>>& detachedWindows()
      const {
    return detachedWindows_;
  }
  // The bookmarks manager window, once it has been asked for.
  BookmarkListWindowController* bookmarkListWindowController() const {
    return bookmarkListWindowController_.get();
  }
  // The settings window, once it has been asked for.
  SettingsWindowController* settingsWindowController() const {
    return settingsWindowController_.get();
  }

 private:
  StatusBarController(platform::Platform& platform, BookmarkStore& bookmarks,
                      NotificationCenter& notifications);
  void construct();
  void setupStatusItem();
  platform::Menu buildMenu();
  // Runs `action` with the record a menu entry was made for, as the store has it now: the one
  // at `position` when it still has `id` there, else the first with `id`; nothing when gone.
  void withStoredBookmark(const std::string& id, std::size_t position,
                          void (StatusBarController::*action)(const Bookmark&));
  // Whether `change` touches what the main menu shows.
  bool menuShows(const BookmarkChange& change) const;
  // Stores the shown size of a record whose stored size no screen here holds, once the program
  // has changed that record for another reason.
  void storeShownSizes(const BookmarkChange& change);
  // Sets each open detached window's level from its bookmark as stored.
  void updateWindowLevels(const BookmarkChange& change);
  // The main item's dot: there while a bookmark without an item of its own has a count.
  void updateMainItemBadge();

  // Puts `view` into the popover at its size; shows it below `anchor` when one is given.
  void present(const std::shared_ptr<BrowserViewController>& view,
               const std::optional<platform::Anchor>& anchor);
  std::optional<platform::Anchor> mainItemAnchor() const;
  void applyHomePageRule(BrowserViewController& view);
  void applyReloadRule(BrowserViewController& view, const Bookmark& bookmark);
  void openInSystemBrowser(const Bookmark& bookmark);
  // Brings the bookmark's open detached window forward, if it has one; a bookmark shows in
  // one place at a time.
  bool bringDetachedWindowForward(const Bookmark& bookmark);
  void saveDebouncedSize(const std::weak_ptr<BrowserViewController>& view, double width,
                         double height);
  std::optional<std::string> homePage() const;

  platform::Platform& platform_;
  BookmarkStore& bookmarks_;
  NotificationCenter& notifications_;

  std::shared_ptr<platform::StatusItem> statusItem_;
  std::shared_ptr<platform::Popover> popover_;
  std::weak_ptr<BrowserViewController> popoverContent_;
  std::map<std::string, std::shared_ptr<BrowserViewController>, std::less<>>
      browserViewControllers_;
  std::shared_ptr<BrowserViewController> generalBrowserViewController_;
  std::map<std::string, std::shared_ptr<platform::Window>, std::less<>> detachedWindows_;
  // The pending size save of each browser view (and so of each bookmark): a drag of one view
  // never cancels the save of another.
  std::map<const BrowserViewController*, std::unique_ptr<platform::Timer>> saveTimers_;
  std::unique_ptr<BookmarkListWindowController> bookmarkListWindowController_;
  std::unique_ptr<SettingsWindowController> settingsWindowController_;
  std::vector<std::shared_ptr<AboutWindowController>> aboutWindows_;
  std::shared_ptr<SitePermissionController> sitePermissions_;
  std::function<platform::StatusItem*(std::string_view id)> bookmarkItem_;
  std::shared_ptr<PageNotificationRelay> pageNotifications_;
  NotificationCenter::Registration settingsRegistration_;
  NotificationCenter::Registration bookmarksRegistration_;

 public:
  // Opens the stored bookmark with `id` as a left click on its tray icon does: in the system
  // browser when it is flagged so, else its open detached window brought forward, a detached
  // window when it prefers one, or else the popover, hanging from `ownItem` (the bookmark's own
  // tray item) when it has one and from the main item otherwise. An id no bookmark has is
  // logged and does nothing else.
  void openBookmarkWithId(std::string_view id, platform::StatusItem* ownItem);
};

}  // namespace wrenlight
