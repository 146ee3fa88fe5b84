#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/PopupWindowController.h"
#include "browser/ResizeArea.h"
#include "model/Bookmark.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "model/Presets.h"
#include "platform/Platform.h"
#include "platform/ViewSize.h"

namespace wrenlight {

class BrowserViewController;

// The owner of a browser view, told when the user drags the view to a new size and when the
// unread count its page's title shows has changed.
class BrowserViewControllerDelegate {
 public:
  virtual ~BrowserViewControllerDelegate() = default;
  virtual void browserViewControllerDidResize(BrowserViewController& controller, double width,
                                              double height) = 0;
  // The page asked for a permission; a request left unanswered is refused.
  virtual void browserViewControllerDidRequestPermission(
      BrowserViewController& controller, std::shared_ptr<platform::PermissionRequest> request) {
    static_cast<void>(controller);
    request->deny();
  }
  // The page shows a notification; one the delegate does not take is dropped.
  virtual void browserViewControllerDidShowNotification(
      BrowserViewController& controller, std::shared_ptr<platform::PageNotification> notification) {
    static_cast<void>(controller);
    static_cast<void>(notification);
  }
  virtual void browserViewControllerUnreadCountDidChange(BrowserViewController& controller) = 0;
};

// One web view under a toolbar (back, forward, home, address field with a spinner, pin,
// menu-bar, star, reload) with drag strips on three edges. It shows either the page of one
// bookmark or, as the general browser, whatever the user types. Made and kept by its owner,
// always through a shared pointer: the web view's callbacks hold it weakly.
class BrowserViewController : public std::enable_shared_from_this<BrowserViewController> {
 public:
  static constexpr std::string_view defaultUserAgent = kDefaultUserAgent;
  static constexpr double kRequestTimeout = 60;
  static constexpr double kToolbarHeight = 40;
  static constexpr double kButtonWidth = 26;
  // The smallest width and height the resize strips give the view.
  static constexpr double kMinimumSize = platform::kMinimumViewSize;

  static std::shared_ptr<BrowserViewController> create(platform::Platform& platform,
                                                       BookmarkStore& bookmarks,
                                                       NotificationCenter& notifications);
  BrowserViewController(const BrowserViewController&) = delete;
  BrowserViewController& operator=(const BrowserViewController&) = delete;

  void setDelegate(std::weak_ptr<BrowserViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The root view, built on first request.
  std::shared_ptr<platform::View> view();
  bool isViewLoaded() const { return root_ != nullptr; }

  // Loads the normalised form of `text`, or the blank page for an empty text or
  // "about:blank". Without `preserveBookmarkId` the view stops belonging to its bookmark.
  void loadURL(std::string_view text, bool preserveBookmarkId);
  // Adopts the bookmark's size (brought between 320 points and the work area; the record
  // keeps what it has), agent and identity, then loads or keeps the page.
  void loadBookmark(const Bookmark& bookmark);

  // Whether the view shows nothing worth keeping: no web view yet, no address, or the blank
  // page.
  bool hasNoPage() const;

  platform::WebView* webView() const { return webView_.get(); }
  const std::optional<std::string>& currentBookmarkId() const { return currentBookmarkId_; }
  const std::optional<std::string>& originalURL() const { return originalURL_; }
  const std::optional<std::string>& lastVisitedURL() const { return lastVisitedURL_; }
  platform::Size preferredContentSize() const { return preferredContentSize_; }
  // What the page's title says is unread ("(3) Inbox"), 0 when it says nothing; followed while
  // the view is hidden too, and never stored.
  int unreadCount() const { return unreadCount_; }
  // The size a popover should give the view: its preferred size, or, while nothing has
  // set one, the size the view was built at.
  platform::Size presentationSize() const;

  // The controls, for the platform's focus handling and for tests.
  platform::TextField* urlTextField() const { return urlTextField_.get(); }
  platform::Button* backButton() const { return backButton_.get(); }
  platform::Button* forwardButton() const { return forwardButton_.get(); }
  platform::Button* homeButton() const { return homeButton_.get(); }
  platform::Button* reloadButton() const { return reloadButton_.get(); }
  platform::Button* pinButton() const { return pinButton_.get(); }
  platform::Button* menuButton() const { return menuButton_.get(); }
  platform::Button* addBookmarkButton() const { return addBookmarkButton_.get(); }
  platform::Spinner* progressIndicator() const { return progressIndicator_.get(); }
  // The popups the page opened that are still open, oldest first.
  const std::vector<std::shared_ptr<PopupWindowController>>& popups() const { return popups_; }
  ResizeArea* leftResizeArea() const { return leftResizeArea_.get(); }
  ResizeArea* rightResizeArea() const { return rightResizeArea_.get(); }
  ResizeArea* bottomResizeArea() const { return bottomResizeArea_.get(); }

  // Applies a size change from the resize strips, in points: the view, the detached window it
  // is in (never the popover, which follows the delegate) and the delegate take the new size,
  // kept between 320 points and the work area.
  void handleResize(double deltaWidth, double deltaHeight);

  // Toolbar actions.
  void urlTextFieldAction();
  void goBack();
  void goForward();
  void goHome();
  void reload();
  void toggleCurrentPagePin();
  void toggleCurrentPageMenuBar();
  void addCurrentPageToBookmarks();

 private:
  BrowserViewController(platform::Platform& platform, BookmarkStore& bookmarks,
                        NotificationCenter& notifications);

  void loadView();
  void setupWebView();
  void setupToolbar();
  void setupResizeAreas();
  std::shared_ptr<platform::Button> makeToolbarButton(platform::Symbol symbol,
                                                      std::string_view name,
                                                      std::string_view toolTip,
                                                      void (BrowserViewController::*action)());

  void loadRequest(const std::string& url);
  // Opens what the page asked for in place, in a popup (answering with its view) or not at
  // all.
  std::shared_ptr<platform::WebView> openNewWindow(const platform::NewWindowRequest& request);
  void popupDidClose(const PopupWindowController* popup);
  void urlDidChange();
  void loadingDidChange();
  void titleDidChange();
  void navigationDidFinish();
  // Puts `address` in the field, in place of whatever it holds.
  void showAddress(std::string address);
  // Shows the page's address, unless the user is typing one.
  void showWebViewAddress();
  void addressEditingDidEnd();
  void updateNavigationButtons();
  void updatePageActionButtons();

  // The web view's address, when it has a non-empty one.
  std::optional<std::string> currentPageAddress() const;
  // The position in the store of the first bookmark whose url is `address`.
  std::optional<std::size_t> firstBookmarkMatchingCurrentPage(const std::string& address) const;
  Bookmark newBookmarkForCurrentPage(const std::string& address) const;
  enum class PageFlag { Pinned, AddedToMenuBar };
  void toggleCurrentPageFlag(PageFlag flag);
  std::shared_ptr<platform::Image> symbol(platform::Symbol symbol) const;
  // `wanted` as the view can be shown on this desktop.
  platform::Size shownSize(platform::Size wanted) const;

  platform::Platform& platform_;
  BookmarkStore& bookmarks_;
  NotificationCenter& notifications_;

  std::weak_ptr<BrowserViewControllerDelegate> delegate_;
  std::shared_ptr<platform::Overlay> root_;
  std::shared_ptr<platform::WebView> webView_;
  std::shared_ptr<platform::TextField> urlTextField_;
  std::shared_ptr<platform::Button> backButton_;
  std::shared_ptr<platform::Button> forwardButton_;
  std::shared_ptr<platform::Button> homeButton_;
  std::shared_ptr<platform::Button> reloadButton_;
  std::shared_ptr<platform::Button> pinButton_;
  std::shared_ptr<platform::Button> menuButton_;
  std::shared_ptr<platform::Button> addBookmarkButton_;
  std::shared_ptr<platform::Spinner> progressIndicator_;
  std::unique_ptr<platform::Observation> urlObservation_;
  std::unique_ptr<platform::Observation> loadingObservation_;
  std::unique_ptr<platform::Observation> titleObservation_;
  // The user has changed the address field's text since it last showed an address.
  bool addressEdited_ = false;
  // The page's address changed meanwhile; it is shown once the user leaves the field.
  bool addressHeldBack_ = false;
  std::optional<std::string> originalURL_;
  // The site the web view is made for: the first bookmark's address, empty for the general
  // browser.
  std::string siteURL_;
  std::optional<std::string> lastVisitedURL_;
  std::unique_ptr<ResizeArea> leftResizeArea_;
  std::unique_ptr<ResizeArea> rightResizeArea_;
  std::unique_ptr<ResizeArea> bottomResizeArea_;
  std::optional<std::string> currentBookmarkId_;
  platform::Size preferredContentSize_;
  int unreadCount_ = 0;
  std::vector<std::shared_ptr<PopupWindowController>> popups_;
};

}  // namespace wrenlight
