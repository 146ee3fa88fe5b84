#include "tray/StatusBarController.h"

#include <algorithm>

#include "bookmark_list/BookmarkListWindowController.h"
#include "model/DefaultBookmarks.h"
#include "model/Notifications.h"
#include "model/Text.h"
#include "model/Translation.h"
#include "model/UnreadCount.h"
#include "model/Url.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"
#include "platform/ViewSize.h"
#include "settings/SettingsWindowController.h"
#include "tray/AboutWindowController.h"

namespace wrenlight {

using platform::weakly;

using platform::Menu;
using platform::MenuItem;

namespace {

constexpr double kSizeSaveDelay = 0.5;
constexpr double kDetachedWindowInset = 100;

}  // namespace

std::shared_ptr<StatusBarController> StatusBarController::create(
    platform::Platform& platform, BookmarkStore& bookmarks, NotificationCenter& notifications) {
  std::shared_ptr<StatusBarController> controller(
      new StatusBarController(platform, bookmarks, notifications));
  controller->construct();
  return controller;
}

StatusBarController::StatusBarController(platform::Platform& platform, BookmarkStore& bookmarks,
                                         NotificationCenter& notifications)
    : platform_(platform), bookmarks_(bookmarks), notifications_(notifications) {}

StatusBarController::~StatusBarController() = default;

void StatusBarController::construct() {
  pageNotifications_ = PageNotificationRelay::create(platform_);
  popover_ = platform_.makePopover();
  popover_->setDidCloseHandler(
      weakly(weak_from_this(), [](StatusBarController& self) { self.popoverDidClose(); }));
  setupStatusItem();
  settingsRegistration_ = notifications_.addObserver(
      kSettingsDidChange,
      weakly(weak_from_this(), [](StatusBarController& self) { self.settingsDidChange(); }));
  bookmarksRegistration_ = notifications_.addObserver(
      kBookmarksDidChange,
      weakly(weak_from_this(), [](StatusBarController& self, const BookmarkChange& change) {
        self.bookmarksDidChange(change);
      }));
}

// ---- the main tray item and its menu ----

void StatusBarController::setupStatusItem() {
  statusItem_ = platform_.statusBar().makeStatusItem(std::string(kMainItemId));
  std::shared_ptr<platform::Image> icon = platform_.images().named("AppStatusBarIcon");
  if (!icon) {
    icon = platform_.images().symbol(platform::Symbol::Globe);
  }
  if (icon) {
    icon->setTemplate(true);
    statusItem_->setImage(icon);
  } else {
    statusItem_->setTitle("\xF0\x9F\x8C\x90");  // 🌐
  }
  // Whichever picture it shows (the program's own, the globe, the emoji), the item stands for
  // the browser, and a screen reader has nothing else to read for it.
  statusItem_->setAccessibleName(tr("Browser"));
  statusItem_->setClickHandler(weakly(
      weak_from_this(),
      [](StatusBarController& self, platform::MouseButton) { self.statusBarButtonClicked(); }));
  setupMenu();
}

Menu StatusBarController::buildMenu() {
  const auto entry = [](std::string title, std::string key, auto action) {
    MenuItem item;
    item.title = std::move(title);
    item.keyEquivalent = std::move(key);
    item.action = action;
    return item;
  };
  Menu menu;
  menu.push_back(
      entry(tr("Open Browser"), "b",
            weakly(weak_from_this(), [](StatusBarController& self) { self.showBrowserWindow(); })));
  menu.push_back(
      entry(tr("Bookmarks Manager"), "m",
            weakly(weak_from_this(), [](StatusBarController& self) { self.showBookmarkList(); })));
  menu.push_back(MenuItem::separator());

  bool anyPinned = false;
  const std::string openInSystemBrowser = tr("Open in System Browser");
  const std::vector<Bookmark>& stored = bookmarks_.bookmarks();
  for (std::size_t position = 0; position < stored.size(); ++position) {
    const Bookmark& bookmark = stored[position];
    if (!bookmark.isPinned) {
      continue;
    }
    if (!anyPinned) {
      MenuItem header;
      header.title = tr("Pinned Quick Access:");
      menu.push_back(std::move(header));
      anyPinned = true;
    }
    // Each entry carries only where it found its bookmark: the menu may be kept a long while,
    // and a choice acts on the bookmark as it is stored by then.
    MenuItem pinned = entry(
        platform::shownTitleFollowedBy(bookmark.title, unreadMenuSuffix(unreadCount(bookmark.id))),
        "", weakly(weak_from_this(), [id = bookmark.id, position](StatusBarController& self) {
          self.withStoredBookmark(id, position, &StatusBarController::pinnedBookmarkClicked);
        }));
    if (trimWhitespaceAndNewlines(bookmark.title).empty()) {
      // An entry without a title shows nothing to read; its address says which it is.
      pinned.accessibleDescription = bookmark.url;
    }
    MenuItem system = entry(
        openInSystemBrowser, "",
        weakly(weak_from_this(), [id = bookmark.id, position](StatusBarController& self) {
          self.withStoredBookmark(id, position, &StatusBarController::openInSystemBrowserClicked);
        }));
    system.symbol = platform::Symbol::Browser;
    // What the symbol stands for, though the title says it too.
    system.accessibleDescription = openInSystemBrowser;
    pinned.submenu.push_back(std::move(system));
    menu.push_back(std::move(pinned));
  }
  if (!anyPinned) {
    MenuItem none;
    none.title = tr("No Pinned Bookmarks");
    none.enabled = false;
    menu.push_back(std::move(none));
  }

  menu.push_back(MenuItem::separator());
  menu.push_back(
      entry(tr("Settings..."), ",",
            weakly(weak_from_this(), [](StatusBarController& self) { self.showSettings(); })));
  menu.push_back(
      entry(trc("menu", "About"), "",
            weakly(weak_from_this(), [](StatusBarController& self) { self.showAbout(); })));
  menu.push_back(MenuItem::separator());
  menu.push_back(entry(tr("Quit"), "q", weakly(weak_from_this(), [](StatusBarController& self) {
                         self.quitApp();
                       })));
  return menu;
}

void StatusBarController::setupMenu() {
  if (statusItem_) {
    statusItem_->setMenu(buildMenu());
  }
}

void StatusBarController::withStoredBookmark(const std::string& id, std::size_t position,
                                             void (StatusBarController::*action)(const Bookmark&)) {
  const std::optional<std::size_t> found = bookmarks_.positionOf(id, position);
  if (!found) {
    return;
  }
  // A copy: the action may change the store.
  const Bookmark bookmark = bookmarks_.bookmarks()[*found];
  (this->*action)(bookmark);
}

bool StatusBarController::menuShows(const BookmarkChange& change) const {
  if (change.reset) {
    return true;
  }
  // The menu shows the pinned bookmarks' titles (and addresses, to screen readers); every
  // other member is read from the store when an entry is chosen.
  static const BookmarkFieldSet kShown = BookmarkFieldSet::of(&Bookmark::title, &Bookmark::url);
  const std::vector<Bookmark>& stored = bookmarks_.bookmarks();
  for (const BookmarkChange::Record& record : change.records) {
    const bool isThere = record.kind != BookmarkChange::Kind::Removed &&
                         record.position < stored.size() && stored[record.position].id == record.id;
    const bool isPinned = isThere && stored[record.position].isPinned;
    switch (record.kind) {
      case BookmarkChange::Kind::Removed:
        return true;  // it may have been pinned
      case BookmarkChange::Kind::Added:
        if (isPinned || !isThere) {
          return true;
        }
        break;
      case BookmarkChange::Kind::Updated:
        if (record.fields.contains(&Bookmark::isPinned) || !isThere ||
            (isPinned && record.fields.intersects(kShown))) {
          return true;
        }
        break;
    }
  }
  return false;
}

void StatusBarController::bookmarksDidChange(const BookmarkChange& change) {
  if (menuShows(change)) {
    setupMenu();
  }
  // A bookmark given an item of its own (or losing it, or gone) moves its count between the
  // main item and its own.
  if (change.reset || change.fields.contains(&Bookmark::isAddedToMenuBar) ||
      std::any_of(change.records.begin(), change.records.end(),
                  [](const BookmarkChange::Record& record) {
                    return record.kind != BookmarkChange::Kind::Updated;
                  })) {
    updateMainItemBadge();
  }
  if (change.reset || change.fields.contains(&Bookmark::isAlwaysOnTop)) {
    updateWindowLevels(change);
  }
  storeShownSizes(change);
}

void StatusBarController::storeShownSizes(const BookmarkChange& change) {
  const platform::Rect workArea = platform_.application().workArea();
  // Without a work area to measure by, nothing says a size is too large.
  if (change.reset || change.origin != BookmarkChange::Origin::Program ||
      !(workArea.size.width > 0 && workArea.size.height > 0)) {
    return;
  }
  const std::vector<Bookmark>& stored = bookmarks_.bookmarks();
  for (const BookmarkChange::Record& record : change.records) {
    // A change of the size itself was made to fit already (a drag stops at the work area).
    if (record.kind != BookmarkChange::Kind::Updated ||
        record.fields.contains(&Bookmark::preferredWidth) ||
        record.fields.contains(&Bookmark::preferredHeight) || record.position >= stored.size() ||
        stored[record.position].id != record.id) {
      continue;
    }
    const Bookmark& bookmark = stored[record.position];
    if (!bookmark.preferredWidth && !bookmark.preferredHeight) {
      continue;
    }
    const platform::Size wanted{bookmark.preferredWidth.value_or(kDefaultBrowserWidth),
                                bookmark.preferredHeight.value_or(kDefaultBrowserHeight)};
    const platform::Size shown = platform::clampedViewSize(wanted, workArea);
    if (shown == wanted) {
      continue;
    }
    // A size no screen here can hold (from a file another program wrote, say) is stored as it
    // is shown once the program writes the record anyway; on a later pass, since the store is
    // still telling its observers of this change.
    platform_.application().postToMainQueue(
        weakly(weak_from_this(),
               [id = record.id, position = record.position, shown](StatusBarController& self) {
                 const std::optional<std::size_t> found = self.bookmarks_.positionOf(id, position);
                 if (!found) {
                   return;
                 }
                 Bookmark fitted = self.bookmarks_.bookmarks()[*found];
                 fitted.preferredWidth = shown.width;
                 fitted.preferredHeight = shown.height;
                 // A failed save is kept in memory and told by the bookmarks file's keeper.
                 static_cast<void>(self.bookmarks_.replaceBookmark(*found, std::move(fitted)));
               }));
  }
}

void StatusBarController::quitApp() {
  // Changes that could not be saved live only in memory: quitting would lose them, so the
  // user decides.
  if (bookmarks_.hasUnsavedChanges()) {
    platform::Alert alert;
    alert.message = tr("Bookmarks Not Saved");
    alert.informativeText = formatText(
        tr("Your latest changes to your bookmarks could not be saved (%s). If you quit now, they "
           "are lost. Wrenlight keeps trying to save them while it runs."),
        {bookmarks_.saveError()});
    alert.buttons = {tr("Quit Anyway"), tr("Cancel")};
    alert.style = platform::AlertStyle::Critical;
    platform_.application().activate();
    platform_.dialogs().beginAlert(
        alert, weakly(weak_from_this(), [](StatusBarController& self, int response) {
          if (response == platform::kFirstButtonResponse) {
            self.platform_.application().terminate();
          }
        }));
    return;
  }
  platform_.application().terminate();
}

// ---- browser views and the popover ----

std::optional<std::string> StatusBarController::homePage() const {
  return platform_.defaults().string(kHomePageURLKey);
}

std::shared_ptr<BrowserViewController> StatusBarController::getBrowserViewController(
    const std::optional<Bookmark>& bookmark) {
  // The general view is kept apart from the bookmarks' views, so that no id (not even
  // "general") can stand for it.
  if (bookmark) {
    if (auto found = browserViewControllers_.find(bookmark->id);
        found != browserViewControllers_.end()) {
      return found->second;
    }
    auto view = BrowserViewController::create(platform_, bookmarks_, notifications_);
    view->setDelegate(weak_from_this());
    view->loadBookmark(*bookmark);
    browserViewControllers_.emplace(bookmark->id, view);
    return view;
  }
  if (!generalBrowserViewController_) {
    auto view = BrowserViewController::create(platform_, bookmarks_, notifications_);
    view->setDelegate(weak_from_this());
    view->view();
    if (std::optional<std::string> home = homePage(); home && !home->empty()) {
      view->loadURL(*home, false);
    }
    generalBrowserViewController_ = view;
  }
  return generalBrowserViewController_;
}

std::optional<platform::Anchor> StatusBarController::mainItemAnchor() const {
  if (!statusItem_) {
    return std::nullopt;
  }
  return statusItem_->anchor();
}

void StatusBarController::present(const std::shared_ptr<BrowserViewController>& view,
                                  const std::optional<platform::Anchor>& anchor) {
  // The view the popover shows already stays as it is: put in again, the toolkit would lay it
  // out anew from nothing while it is on screen. One that has moved into a detached window
  // since comes back.
  const std::shared_ptr<platform::View> root = view->view();
  if (popover_->content() != root || root->window() != nullptr) {
    popover_->setContent(root);
  }
  popoverContent_ = view;
  popover_->setContentSize(view->presentationSize());
  if (anchor) {
    popover_->show(*anchor);
  }
}

void StatusBarController::applyHomePageRule(BrowserViewController& view) {
  if (!view.hasNoPage()) {
    return;
  }
  if (std::optional<std::string> home = homePage(); home && !home->empty()) {
    view.loadURL(*home, false);
  }
}

void StatusBarController::applyReloadRule(BrowserViewController& view, const Bookmark& bookmark) {
  if (bookmark.shouldReloadOnOpen || view.hasNoPage()) {
    view.loadBookmark(bookmark);
  }
}

void StatusBarController::statusBarButtonClicked() {
  if (!statusItem_) {
    return;
  }
  if (popover_->isShown()) {
    popover_->close();
    return;
  }
  platform_.application().activate();
  auto view = getBrowserViewController(std::nullopt);
  applyHomePageRule(*view);
  present(view, mainItemAnchor());
  popover_->makeKey();
}

void StatusBarController::showBrowserWindow() {
  if (!statusItem_) {
    return;
  }
  platform_.application().activate();
  auto view = getBrowserViewController(std::nullopt);
  applyHomePageRule(*view);
  present(view, mainItemAnchor());
}

void StatusBarController::pinnedBookmarkClicked(const Bookmark& bookmark) {
  if (bookmark.openInSystemBrowser) {
    platform_.application().activate();
    openInSystemBrowser(bookmark);
    return;
  }
  if (bringDetachedWindowForward(bookmark)) {
    return;
  }
  platform_.application().activate();
  auto view = getBrowserViewController(bookmark);
  applyReloadRule(*view, bookmark);
  present(view, mainItemAnchor());
}

void StatusBarController::openInSystemBrowserClicked(const Bookmark& bookmark) {
  openInSystemBrowser(bookmark);
}

void StatusBarController::openInSystemBrowser(const Bookmark& bookmark) {
  const std::string address = normalizedAddress(bookmark.url);
  if (!parseURL(address)) {
    return;
  }
  platform_.workspace().openURL(address);
}

bool StatusBarController::bringDetachedWindowForward(const Bookmark& bookmark) {
  auto open = detachedWindows_.find(bookmark.id);
  if (open == detachedWindows_.end()) {
    return false;
  }
  // Activating lets the window the program brings forward come in front of other programs';
  // the detached window is that window.
  platform_.application().activate();
  open->second->makeKeyAndOrderFront();
  return true;
}

void StatusBarController::openBookmarkFromMenubar(const Bookmark& bookmark,
                                                  platform::StatusItem& item) {
  if (bringDetachedWindowForward(bookmark)) {
    return;
  }
  if (bookmark.prefersDetached) {
    openDetachedWindow(bookmark);
    return;
  }
  auto view = getBrowserViewController(bookmark);
  applyReloadRule(*view, bookmark);
  present(view, item.anchor());
}

void StatusBarController::openBookmarkInPopover(const Bookmark& bookmark) {
  if (bringDetachedWindowForward(bookmark)) {
    return;
  }
  present(getBrowserViewController(bookmark), mainItemAnchor());
}

void StatusBarController::popoverDidClose() {
  std::shared_ptr<BrowserViewController> shown = popoverContent_.lock();
  popoverContent_.reset();
  if (!shown) {
    return;
  }
  // The page stays, silent, for the next opening. A view that has just moved into a detached
  // window is no longer the popover's: its page goes on there, and a load it has begun (or is
  // about to begin) must not be cut off.
  platform::WebView* webView = shown->webView();
  if (webView && shown->view()->window() == nullptr) {
    webView->stopLoading();
    webView->pauseAllMediaPlayback();
  }
  popover_->setContent(nullptr);
}

void StatusBarController::settingsDidChange() {
  if (!generalBrowserViewController_) {
    return;
  }
  generalBrowserViewController_->loadURL(homePage().value_or(""), false);
}

// ---- detached windows ----

void StatusBarController::openDetachedWindow(const Bookmark& bookmark) {
  if (detachedWindows_.contains(bookmark.id)) {
    return;
  }
  auto view = getBrowserViewController(bookmark);
  if (view->hasNoPage()) {
    view->loadBookmark(bookmark);
  }
  platform::WindowStyle style;
  style.miniaturizable = true;
  style.resizable = true;
  // 100 points in from the top left corner of the work area: on this desktop the screen's
  // origin is at its top left, and the work area keeps the window clear of the panels. The
  // window is as large as the view, which has the bookmark's size brought into the work area.
  const platform::Point workArea = platform_.application().workArea().origin;
  std::shared_ptr<platform::Window> window = platform_.makeWindow(
      platform::Rect{{workArea.x + kDetachedWindowInset, workArea.y + kDetachedWindowInset},
                     view->presentationSize()},
      style);
  // A title bar shows one line, and the log quotes one: both get the title as the menus show it.
  const std::string shown = platform::shownTitle(bookmark.title);
  window->setTitle(shown);
  window->setLevel(bookmark.isAlwaysOnTop ? platform::WindowLevel::Floating
                                          : platform::WindowLevel::Normal);
  window->setContent(view->view());
  detachedWindows_.emplace(bookmark.id, window);

  // The handler keeps the view and the title it was opened with; the controller only weakly.
  std::weak_ptr<StatusBarController> weak = weak_from_this();
  LogSink& log = platform_.log();
  window->setWillCloseHandler([weak, view, id = bookmark.id, title = shown, &log] {
    if (platform::WebView* webView = view->webView()) {
      webView->stopLoading();
      webView->pauseAllMediaPlayback();
    }
    if (auto self = weak.lock()) {
      // Released on a later pass: the window is still in the middle of closing.
      if (auto found = self->detachedWindows_.find(id); found != self->detachedWindows_.end()) {
        std::shared_ptr<platform::Window> closing = std::move(found->second);
        self->detachedWindows_.erase(found);
        self->platform_.application().postToMainQueue([closing] {});
      }
    }
    log.log(LogLevel::Debug, "Detached window closed and silenced for " + title);
  });

  // Activating lets the window the program brings forward come in front of other programs';
  // the new window is that window.
  platform_.application().activate();
  window->makeKeyAndOrderFront();
  if (popover_->isShown() && popoverContent_.lock() == view) {
    popover_->close();
  }
}

void StatusBarController::updateWindowLevels(const BookmarkChange& change) {
  for (const auto& [id, window] : detachedWindows_) {
    if (!change.concerns(id)) {
      continue;
    }
    // The window shows the bookmark's first record, the one it was opened with.
    if (const Bookmark* stored = bookmarks_.bookmarkWithId(id)) {
      window->setLevel(stored->isAlwaysOnTop ? platform::WindowLevel::Floating
                                             : platform::WindowLevel::Normal);
    }
  }
}

void StatusBarController::browserViewControllerDidResize(BrowserViewController& controller,
                                                         double width, double height) {
  // The popover follows the view it shows, not one in a detached window or one it showed
  // before.
  if (popoverContent_.lock().get() == &controller && controller.view()->window() == nullptr) {
    popover_->setContentSize({width, height});
  }
  // This view's pending save is replaced by this one; other views' saves stay.
  std::weak_ptr<BrowserViewController> view = controller.weak_from_this();
  const BrowserViewController* key = &controller;
  std::unique_ptr<platform::Timer>& timer = saveTimers_[key];
  timer.reset();
  timer = platform_.application().scheduleTimer(
      kSizeSaveDelay,
      weakly(weak_from_this(), [view, key, width, height](StatusBarController& self) {
        // Fired, it is no longer pending; the map keeps only the saves still to come.
        self.saveTimers_.erase(key);
        self.saveDebouncedSize(view, width, height);
      }));
}

// ---- unread counts ----

int StatusBarController::unreadCount(std::string_view id) const {
  auto found = browserViewControllers_.find(id);
  return found == browserViewControllers_.end() ? 0 : found->second->unreadCount();
}

void StatusBarController::browserViewControllerUnreadCountDidChange(
    BrowserViewController& controller) {
  // The view kept for a bookmark counts for it (the general browser's for nobody), whatever
  // page it has gone on to: it is the page a click on the bookmark shows.
  auto kept = std::find_if(browserViewControllers_.begin(), browserViewControllers_.end(),
                           [&](const auto& entry) { return entry.second.get() == &controller; });
  if (kept == browserViewControllers_.end()) {
    return;
  }
  const std::string id = kept->first;
  const Bookmark* stored = bookmarks_.bookmarkWithId(id);
  if (stored && stored->isPinned) {
    setupMenu();
  }
  updateMainItemBadge();
  notifications_.post(kUnreadCountDidChange, id);
}

void StatusBarController::updateMainItemBadge() {
  if (!statusItem_) {
    return;
  }
  const bool anyCounted = std::any_of(
      browserViewControllers_.begin(), browserViewControllers_.end(), [this](const auto& entry) {
        return entry.second->unreadCount() > 0 && bookmarks_.bookmarkWithId(entry.first) &&
               !bookmarks_.menuBarPositionOf(entry.first);
      });
  statusItem_->setBadge(anyCounted ? std::optional(platform::Badge{}) : std::nullopt);
}

void StatusBarController::saveDebouncedSize(const std::weak_ptr<BrowserViewController>& weakView,
                                            double width, double height) {
  std::shared_ptr<BrowserViewController> view = weakView.lock();
  if (!view || !view->currentBookmarkId()) {
    return;
  }
  const Bookmark* stored = bookmarks_.bookmarkWithId(*view->currentBookmarkId());
  if (!stored) {
    return;
  }
  Bookmark resized = *stored;
  resized.preferredWidth = width;
  resized.preferredHeight = height;
  // A failed save is kept in memory and told by the bookmarks file's keeper.
  static_cast<void>(bookmarks_.updateBookmark(resized));
  platform_.log().log(LogLevel::Debug,
                      "Saved debounced size for " + platform::shownTitle(resized.title) + ": (" +
                          formatDecimal(width) + ", " + formatDecimal(height) + ")");
}

// ---- what pages ask and tell ----

void StatusBarController::setSitePermissions(
    std::shared_ptr<SitePermissionController> permissions,
    std::function<platform::StatusItem*(std::string_view id)> bookmarkItem) {
  sitePermissions_ = std::move(permissions);
  bookmarkItem_ = std::move(bookmarkItem);
}

void StatusBarController::browserViewControllerDidRequestPermission(
    BrowserViewController& controller, std::shared_ptr<platform::PermissionRequest> request) {
  platform::WebView* webView = controller.webView();
  if (!sitePermissions_ || !webView) {
    request->deny();
    return;
  }
  sitePermissions_->handle(std::move(request), webView->url(), *controller.view());
}

void StatusBarController::browserViewControllerDidShowNotification(
    BrowserViewController& controller, std::shared_ptr<platform::PageNotification> notification) {
  platform::WebView* webView = controller.webView();
  // The engine may still think a site allowed that the user has since forgotten in the
  // settings window (a web process keeps what it was told when it started): the answer the
  // program keeps is the one that counts.
  if (!sitePermissions_ || !webView || !sitePermissions_->allowsNotifications(webView->url())) {
    notification->close();
    return;
  }
  // WebKit gives a page's notification no picture of the site's: the picture the bookmark's
  // own tray item shows stands for the site, the program's icon for the rest.
  std::shared_ptr<platform::Image> icon;
  for (const auto& [bookmarkId, kept] : browserViewControllers_) {
    if (kept.get() == &controller && bookmarkItem_) {
      if (platform::StatusItem* own = bookmarkItem_(bookmarkId)) {
        icon = own->image();
      }
    }
  }
  pageNotifications_->relay(
      std::move(notification), std::move(icon),
      weakly(weak_from_this(), [view = controller.weak_from_this()](StatusBarController& self) {
        if (std::shared_ptr<BrowserViewController> shown = view.lock()) {
          self.showPage(*shown);
        }
      }));
}

void StatusBarController::showPage(const BrowserViewController& view) {
  std::shared_ptr<BrowserViewController> found;
  std::optional<std::string> id;
  if (&view == generalBrowserViewController_.get()) {
    found = generalBrowserViewController_;
  }
  for (const auto& [bookmarkId, kept] : browserViewControllers_) {
    if (kept.get() == &view) {
      found = kept;
      id = bookmarkId;
    }
  }
  if (!found) {
    return;
  }
  platform_.application().activate();
  if (id) {
    if (auto open = detachedWindows_.find(*id); open != detachedWindows_.end()) {
      open->second->makeKeyAndOrderFront();
      return;
    }
  }
  platform::StatusItem* own = id && bookmarkItem_ ? bookmarkItem_(*id) : nullptr;
  platform::StatusItem* item = own ? own : statusItem_.get();
  present(found, item ? std::optional(item->anchor()) : std::nullopt);
  popover_->makeKey();
}

// ---- auxiliary windows ----

void StatusBarController::showBookmarkList() {
  // One window for the life of the process: shown again, it keeps what it showed.
  if (!bookmarkListWindowController_) {
    bookmarkListWindowController_ = std::make_unique<BookmarkListWindowController>(
        platform_, bookmarks_, notifications_, weak_from_this());
  }
  // Activating lets the window the program brings forward come in front of other programs';
  // the manager is that window.
  platform_.application().activate();
  bookmarkListWindowController_->showWindow();
}

void StatusBarController::showSettings() {
  // One window for the life of the process: shown again, it keeps what was typed in it.
  if (!settingsWindowController_) {
    settingsWindowController_ = std::make_unique<SettingsWindowController>(
        platform_, bookmarks_, notifications_,
        sitePermissions_ ? &sitePermissions_->store() : nullptr);
  }
  settingsWindowController_->showWindow();
  platform_.application().activate();
}

void StatusBarController::showAbout() {
  platform_.application().activate();
  auto about = std::make_shared<AboutWindowController>(
      platform_,
      weakly(weak_from_this(), [](StatusBarController& self) { self.openAppWebsite(); }));
  const std::shared_ptr<platform::Window>& window = about->window();
  // Each about window is kept while it is open and let go when it closes.
  aboutWindows_.push_back(about);
  window->setWillCloseHandler(weakly(
      weak_from_this(),
      [closing = std::weak_ptr<AboutWindowController>(about)](StatusBarController& self) {
        std::erase_if(self.aboutWindows_, [&](const std::shared_ptr<AboutWindowController>& open) {
          return open == closing.lock();
        });
      }));
  window->center();
  window->makeKeyAndOrderFront();
}

void StatusBarController::openAppWebsite() {
  const std::string address(kProductWebsiteURL);
  if (parseURL(address)) {
    platform_.workspace().openURL(address);
  }
}

// ---- opening a bookmark by its id ----

void StatusBarController::openBookmarkWithId(std::string_view id, platform::StatusItem* ownItem) {
  const Bookmark* stored = bookmarks_.bookmarkWithId(id);
  if (!stored) {
    platform_.log().log(LogLevel::Debug,
                        "StatusBar - No bookmark with id " + std::string(id) + " to open");
    return;
  }
  // A copy: what follows may change the store.
  const Bookmark bookmark = *stored;
  if (bookmark.openInSystemBrowser) {
    openInSystemBrowser(bookmark);
    return;
  }
  // Without an item of its own, the bookmark's popover hangs from the main item.
  platform::StatusItem* item = ownItem ? ownItem : statusItem_.get();
  if (item) {
    openBookmarkFromMenubar(bookmark, *item);
  }
}

}  // namespace wrenlight
