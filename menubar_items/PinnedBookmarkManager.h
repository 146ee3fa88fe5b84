#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "menubar_items/PinnedBookmarkManagerDelegate.h"
#include "model/Bookmark.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "platform/Platform.h"

namespace wrenlight {

// The tray items of the bookmarks flagged for one of their own. It keeps one item per flagged
// bookmark in step with the store, chooses and downloads what each item shows, turns clicks
// into actions (a left click opens the bookmark, a right click shows its context menu), and
// runs the context menu's actions and the Change Custom Icon dialog.
//
// Made once at start-up, through `create`, by whoever also holds the store and the status bar
// controller, and kept for the life of the process. It reads and changes bookmarks only
// through the store, and reaches the status bar controller only through its delegate.
class PinnedBookmarkManager : public std::enable_shared_from_this<PinnedBookmarkManager> {
 public:
  // What an item is known as on the desktop: this prefix and the bookmark's id.
  static constexpr std::string_view kStableIdPrefix = "wrenlight-";
  // The edge of a downloaded picture when the bookmark sets no size.
  static constexpr double kDownloadedIconSize = 16;
  // The point size of a symbol or a text when the bookmark sets no size.
  static constexpr double kTextIconSize = 15;
  // The letter shown when nothing better could be had, whatever size the bookmark sets.
  static constexpr platform::Font kLetterFont{13, platform::FontWeight::Bold};
  static constexpr double kIconRequestTimeout = 60;
  static constexpr std::string_view kFaviconPath = "/s2/favicons";
  // Favicons are asked for at this many pixels and shown at the display size.
  static constexpr int kFaviconPixels = 64;

  // Makes the manager and its first items at once, before any delegate is set.
  static std::shared_ptr<PinnedBookmarkManager> create(platform::Platform& platform,
                                                       BookmarkStore& bookmarks,
                                                       NotificationCenter& notifications);
  PinnedBookmarkManager(const PinnedBookmarkManager&) = delete;
  PinnedBookmarkManager& operator=(const PinnedBookmarkManager&) = delete;

  // Held weakly; without one, clicks that would open a bookmark inside the program do
  // nothing.
  void setDelegate(std::weak_ptr<PinnedBookmarkManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Brings the items in line with the stored bookmarks: one per flagged id, configured from
  // the last flagged record with that id.
  void syncStatusItems();
  // Follows a change of the store: only the items of the records it names, and their
  // pictures only when what an item shows changed.
  void bookmarksDidChange(const BookmarkChange& change);
  void createStatusItem(const Bookmark& bookmark);
  void updateStatusItem(platform::StatusItem& item, const Bookmark& bookmark);
  // Shows what the bookmark's page says is unread (asked of the delegate) as the item's badge and
  // tool tip, or the bookmark's title as its tool tip when nothing is.
  void showUnreadCount(platform::StatusItem& item, const Bookmark& bookmark);
  // A click on the item of the bookmark with `id`.
  void statusItemClicked(const std::string& id, platform::StatusItem& sender,
                         platform::MouseButton button);
  // Pops the bookmark's context menu up at `sender`.
  void showContextMenu(const Bookmark& bookmark, platform::StatusItem& sender);
  // The context menu for `bookmark`, its check marks as the bookmark has them. Its entries
  // carry the bookmark's id and the check mark they showed, and act on the record the item
  // stands for as stored when chosen.
  platform::Menu contextMenu(const Bookmark& bookmark);

  // The context menu's actions, for the item of the bookmark with `id`. A switch sets its
  // flag to the opposite of the check mark the user saw (`wasOn`). The store announces what
  // they change.
  void detachWindow(const std::string& id);
  void toggleReloadOnOpen(const std::string& id, bool wasOn);
  void toggleAlwaysOnTop(const std::string& id, bool wasOn);
  void togglePrefersDetached(const std::string& id, bool wasOn);
  void toggleOpenInSystemBrowser(const std::string& id, bool wasOn);
  void changeUserAgent(const std::string& id, const std::optional<std::string>& agent);
  void changeIconSize(const std::string& id, double size);
  // Runs the Change Custom Icon dialog and saves what it answers.
  void editCustomIcon(const std::string& id);
  void togglePinnedStatus(const std::string& id, bool wasOn);
  void removeFromMenubar(const std::string& id);

  // What an item shows: a downloaded picture, a symbol, a text or the site's favicon, by the
  // first of the bookmark's icon fields that applies. Downloads finish later.
  void configureIcon(platform::StatusItem& item, const Bookmark& bookmark);
  void loadIconImage(const Bookmark& bookmark, const std::string& iconURL, double size);
  void loadFavicon(const std::string& id, const std::string& title, const std::string& faviconURL,
                   double size);

  std::weak_ptr<PinnedBookmarkManagerDelegate> delegate() const { return delegate_; }
  const std::map<std::string, std::shared_ptr<platform::StatusItem>, std::less<>>& statusItems()
      const {
    return statusItems_;
  }

 private:
  PinnedBookmarkManager(platform::Platform& platform, BookmarkStore& bookmarks,
                        NotificationCenter& notifications);
  void construct();
  void removeStatusItem(const std::string& id);
  // Brings the item of `id` in line with `record`, the one it stands for now (none: the item
  // goes); its picture is made again only when `fields` holds something it shows.
  void syncStatusItem(const std::string& id, const BookmarkFieldSet& fields,
                      const Bookmark* record);

  // The record the item of `id` stands for, as stored now.
  const Bookmark* itemRecord(const std::string& id) const;
  // Applies `change` to that record and stores it; nothing when the record has gone.
  void saveChange(const std::string& id, const std::function<void(Bookmark&)>& change);

  // Makes every icon download still running for the item with `id` out of date, and answers
  // the number of the one that may start now.
  std::uint64_t supersedeIconRequests(const std::string& id);
  bool isCurrentIconRequest(const std::string& id, std::uint64_t request) const;
  // The item for `id`, when it still exists and has a button.
  platform::StatusItem* liveItem(const std::string& id) const;
  void iconImageDidLoad(const std::string& id, const std::string& title, const std::string& iconURL,
                        double size, std::uint64_t request, const platform::HttpResponse& response);
  void faviconDidLoad(const std::string& id, const std::string& title, double size,
                      std::uint64_t request, const platform::HttpResponse& response);

  platform::Platform& platform_;
  BookmarkStore& bookmarks_;
  NotificationCenter& notifications_;
  platform::StatusBar& statusBar_;

  std::weak_ptr<PinnedBookmarkManagerDelegate> delegate_;
  std::map<std::string, std::shared_ptr<platform::StatusItem>, std::less<>> statusItems_;
  // The bookmarks whose Change Custom Icon dialog is up: one dialog per bookmark.
  std::set<std::string, std::less<>> iconDialogsOpen_;
  // The newest icon download of each item; a download that finishes with another number is
  // out of date. Numbers are never reused, so an item made anew never meets its
  // predecessor's downloads.
  std::map<std::string, std::uint64_t, std::less<>> iconRequests_;
  std::uint64_t lastIconRequest_ = 0;
  NotificationCenter::Registration bookmarksRegistration_;
  NotificationCenter::Registration unreadRegistration_;
};

}  // namespace wrenlight
