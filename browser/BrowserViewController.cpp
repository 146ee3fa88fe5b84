#include "browser/BrowserViewController.h"

#include <algorithm>
#include <utility>

#include "browser/PopupRules.h"
#include "model/Notifications.h"
#include "model/Text.h"
#include "model/Translation.h"
#include "model/UnreadCount.h"
#include "model/Url.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"

namespace wrenlight {

using platform::Alignment;
using platform::Insets;
using platform::OverlayPlacement;
using platform::StackItem;
using platform::Symbol;

using platform::weakly;

namespace {

constexpr double kInitialWidth = kDefaultBrowserWidth;
constexpr double kInitialHeight = kDefaultBrowserHeight;
constexpr double kStripThickness = 5;
constexpr double kWebViewMargin = 2;
constexpr double kToolbarEdgeMargin = 8;
constexpr double kButtonSpacing = 2;
constexpr double kAddressFieldGap = 8;
constexpr double kAddressFieldHeight = 24;
constexpr double kSpinnerSize = 16;
constexpr double kSpinnerInset = 4;

constexpr std::string_view kAddressPlaceholder = trNoop("Enter URL or select a bookmark");

}  // namespace

std::shared_ptr<BrowserViewController> BrowserViewController::create(
    platform::Platform& platform, BookmarkStore& bookmarks, NotificationCenter& notifications) {
  return std::shared_ptr<BrowserViewController>(
      new BrowserViewController(platform, bookmarks, notifications));
}

BrowserViewController::BrowserViewController(platform::Platform& platform, BookmarkStore& bookmarks,
                                             NotificationCenter& notifications)
    : platform_(platform), bookmarks_(bookmarks), notifications_(notifications) {}

std::shared_ptr<platform::View> BrowserViewController::view() {
  if (!root_) {
    loadView();
  }
  return root_;
}

platform::Size BrowserViewController::presentationSize() const {
  if (preferredContentSize_.width > 0 && preferredContentSize_.height > 0) {
    // Brought into the work area again: the screen may have become smaller since.
    return shownSize(preferredContentSize_);
  }
  return root_ ? root_->frameSize() : shownSize({kInitialWidth, kInitialHeight});
}

platform::Size BrowserViewController::shownSize(platform::Size wanted) const {
  return platform::clampedViewSize(wanted, platform_.application().workArea());
}

// ---- building the view ----

void BrowserViewController::loadView() {
  root_ = platform_.widgets().makeOverlay();
  root_->setFrameSize(shownSize({kInitialWidth, kInitialHeight}));
  setupWebView();
  setupToolbar();
  setupResizeAreas();
}

void BrowserViewController::setupWebView() {
  webView_ = platform_.webEngine().makeWebView(siteURL_);
  webView_->setCustomUserAgent(std::string(defaultUserAgent));

  // The observers only queue their work: the controls are updated on a later pass of the
  // main loop, and not at all once the controller is gone.
  std::weak_ptr<BrowserViewController> weak = weak_from_this();
  platform::Application& application = platform_.application();
  urlObservation_ = webView_->observeURL([weak, &application] {
    application.postToMainQueue(
        weakly(weak, [](BrowserViewController& self) { self.urlDidChange(); }));
  });
  loadingObservation_ = webView_->observeLoading([weak, &application] {
    application.postToMainQueue(
        weakly(weak, [](BrowserViewController& self) { self.loadingDidChange(); }));
  });
  titleObservation_ = webView_->observeTitle([weak, &application] {
    application.postToMainQueue(
        weakly(weak, [](BrowserViewController& self) { self.titleDidChange(); }));
  });
  webView_->setNavigationFinishedHandler(
      weakly(weak, [](BrowserViewController& self) { self.navigationDidFinish(); }));
  webView_->setNewWindowHandler(
      [weak](const platform::NewWindowRequest& request) -> std::shared_ptr<platform::WebView> {
        std::shared_ptr<BrowserViewController> self = weak.lock();
        return self ? self->openNewWindow(request) : nullptr;
      });
  // What the page asks of the user, and what it tells them, is for the owner to decide: it
  // knows the sites' answers and where the page is shown.
  webView_->setPermissionRequestHandler(weakly(
      weak, [](BrowserViewController& self, std::shared_ptr<platform::PermissionRequest> request) {
        if (auto delegate = self.delegate_.lock()) {
          delegate->browserViewControllerDidRequestPermission(self, std::move(request));
        } else {
          request->deny();
        }
      }));
  webView_->setNotificationHandler(weakly(
      weak,
      [](BrowserViewController& self, std::shared_ptr<platform::PageNotification> notification) {
        if (auto delegate = self.delegate_.lock()) {
          delegate->browserViewControllerDidShowNotification(self, std::move(notification));
        }
      }));
}

std::shared_ptr<platform::WebView> BrowserViewController::openNewWindow(
    const platform::NewWindowRequest& request) {
  switch (placeNewWindow(request)) {
    case NewWindowPlacement::Refused:
      return nullptr;
    case NewWindowPlacement::InPlace:
      // The request itself is loaded, not its address again: a form posted into a new window
      // keeps its body.
      webView_->loadPageRequest(request, kRequestTimeout);
      return nullptr;
    case NewWindowPlacement::Popup:
      break;
  }
  // The popup shares the page's process and session, so that its sign-in reaches the page's
  // cookies and window.opener; it sends the page's agent, which some sign-in services check.
  std::shared_ptr<platform::WebView> view = platform_.webEngine().makeRelatedWebView(*webView_);
  view->setCustomUserAgent(webView_->customUserAgent());
  const platform::Size size = popupPageSize(request.features, platform_.application().workArea(),
                                            PopupWindowController::kAddressRowHeight);
  std::shared_ptr<PopupWindowController> popup =
      PopupWindowController::create(platform_, view, size, root_);
  popup->setDidCloseHandler(
      weakly(weak_from_this(),
             [key = popup.get()](BrowserViewController& self) { self.popupDidClose(key); }));
  popups_.push_back(std::move(popup));
  return view;
}

void BrowserViewController::popupDidClose(const PopupWindowController* popup) {
  const auto found = std::find_if(popups_.begin(), popups_.end(),
                                  [popup](const auto& open) { return open.get() == popup; });
  if (found == popups_.end()) {
    return;
  }
  // Let go of on a later pass: the window is still in the middle of closing.
  std::shared_ptr<PopupWindowController> closing = std::move(*found);
  popups_.erase(found);
  platform_.application().postToMainQueue([closing] {});
}

std::shared_ptr<platform::Button> BrowserViewController::makeToolbarButton(
    platform::Symbol shown, std::string_view name, std::string_view toolTip,
    void (BrowserViewController::*action)()) {
  auto button = platform_.widgets().makeButton();
  button->setImage(symbol(shown));
  button->setStyle(platform::ButtonStyle::Toolbar);
  button->setFixedSize(kButtonWidth, std::nullopt);
  // The button shows only a symbol, so a screen reader needs its name. The name stays when
  // the pin and menu-bar symbols change with the page: the button still does the same.
  button->setAccessibleName(tr(name));
  if (!toolTip.empty()) {
    button->setToolTip(tr(toolTip));
  }
  button->setClickHandler(
      weakly(weak_from_this(), [action](BrowserViewController& self) { (self.*action)(); }));
  return button;
}

void BrowserViewController::setupToolbar() {
  platform::Widgets& widgets = platform_.widgets();

  urlTextField_ = widgets.makeTextField();
  urlTextField_->setPlaceholder(tr(kAddressPlaceholder));
  // No label names the field; its placeholder says what it is for, and a screen reader does
  // not read a GTK entry's placeholder by itself.
  urlTextField_->setAccessibleName(tr(kAddressPlaceholder));
  urlTextField_->setFixedSize(std::nullopt, kAddressFieldHeight);
  // Return submits the address; leaving the field loads nothing.
  urlTextField_->setSubmitHandler(
      weakly(weak_from_this(), [](BrowserViewController& self) { self.urlTextFieldAction(); }));
  urlTextField_->setChangeHandler(
      weakly(weak_from_this(), [](BrowserViewController& self) { self.addressEdited_ = true; }));
  urlTextField_->setEndEditingHandler(
      weakly(weak_from_this(), [](BrowserViewController& self) { self.addressEditingDidEnd(); }));

  backButton_ =
      makeToolbarButton(Symbol::ChevronLeft, trNoop("Back"), "", &BrowserViewController::goBack);
  forwardButton_ = makeToolbarButton(Symbol::ChevronRight, trNoop("Forward"), "",
                                     &BrowserViewController::goForward);
  homeButton_ = makeToolbarButton(Symbol::House, trNoop("Home"), trNoop("Go to Bookmark Home"),
                                  &BrowserViewController::goHome);
  reloadButton_ = makeToolbarButton(Symbol::ArrowClockwise, trNoop("Reload"), "",
                                    &BrowserViewController::reload);
  pinButton_ =
      makeToolbarButton(Symbol::Pin, trNoop("Pin to Quick Access"), trNoop("Pin to Quick Access"),
                        &BrowserViewController::toggleCurrentPagePin);
  menuButton_ =
      makeToolbarButton(Symbol::PlusCircle, trNoop("Add to Menubar"), trNoop("Add to Menubar"),
                        &BrowserViewController::toggleCurrentPageMenuBar);
  addBookmarkButton_ =
      makeToolbarButton(Symbol::Star, trNoop("Add Bookmark"), trNoop("Bookmark current page"),
                        &BrowserViewController::addCurrentPageToBookmarks);

  progressIndicator_ = widgets.makeSpinner();
  progressIndicator_->setFixedSize(kSpinnerSize, kSpinnerSize);

  // The spinner sits inside the right end of the address field.
  auto addressField = widgets.makeOverlay();
  addressField->setMainView(urlTextField_);
  addressField->addOverlaidView(
      progressIndicator_,
      OverlayPlacement{Alignment::Trailing, Alignment::Center, Insets{0, 0, 0, kSpinnerInset}});

  // One row: back, forward, home, the address field taking the rest, pin, menu-bar, star,
  // reload; buttons 2 apart, the field 8 from its neighbours, 8 from the edges.
  auto toolbar = widgets.makeStack(platform::Orientation::Horizontal);
  toolbar->setFixedSize(std::nullopt, kToolbarHeight);
  toolbar->setSpacing(kButtonSpacing);
  toolbar->setAlignment(Alignment::Center);
  toolbar->setInsets(Insets{0, kToolbarEdgeMargin, 0, kToolbarEdgeMargin});
  toolbar->addArrangedView(backButton_);
  toolbar->addArrangedView(forwardButton_);
  toolbar->addArrangedView(homeButton_);
  const double fieldGap = kAddressFieldGap - kButtonSpacing;
  toolbar->addArrangedView(addressField, StackItem{true, Insets{0, fieldGap, 0, fieldGap}});
  toolbar->addArrangedView(pinButton_);
  toolbar->addArrangedView(menuButton_);
  toolbar->addArrangedView(addBookmarkButton_);
  toolbar->addArrangedView(reloadButton_);

  auto column = widgets.makeStack(platform::Orientation::Vertical);
  column->setSpacing(0);
  column->addArrangedView(toolbar);
  column->addArrangedView(
      webView_, StackItem{true, Insets{0, kWebViewMargin, kWebViewMargin, kWebViewMargin}});
  root_->setMainView(column);

  updateNavigationButtons();
  updatePageActionButtons();
}

void BrowserViewController::setupResizeAreas() {
  platform::Widgets& widgets = platform_.widgets();
  leftResizeArea_ = std::make_unique<ResizeArea>(widgets, platform::Cursor::ResizeLeftRight);
  rightResizeArea_ = std::make_unique<ResizeArea>(widgets, platform::Cursor::ResizeLeftRight);
  bottomResizeArea_ = std::make_unique<ResizeArea>(widgets, platform::Cursor::ResizeUpDown);
  leftResizeArea_->view()->setFixedSize(kStripThickness, std::nullopt);
  rightResizeArea_->view()->setFixedSize(kStripThickness, std::nullopt);
  bottomResizeArea_->view()->setFixedSize(std::nullopt, kStripThickness);
  // Added last, so they lie above the page and the toolbar; the bottom strip lies above the
  // side strips in the corners.
  root_->addOverlaidView(leftResizeArea_->view(),
                         OverlayPlacement{Alignment::Leading, Alignment::Fill, {}});
  root_->addOverlaidView(rightResizeArea_->view(),
                         OverlayPlacement{Alignment::Trailing, Alignment::Fill, {}});
  root_->addOverlaidView(bottomResizeArea_->view(),
                         OverlayPlacement{Alignment::Fill, Alignment::Trailing, {}});

  // The signs make the strips behave like window edges: the left one widens the view when
  // dragged leftwards, the bottom one makes it taller when dragged down (dy is negative then).
  const std::weak_ptr<BrowserViewController> weak = weak_from_this();
  leftResizeArea_->setOnResize(weakly(
      weak, [](BrowserViewController& self, double dx, double) { self.handleResize(-dx, 0); }));
  rightResizeArea_->setOnResize(weakly(
      weak, [](BrowserViewController& self, double dx, double) { self.handleResize(dx, 0); }));
  bottomResizeArea_->setOnResize(weakly(
      weak, [](BrowserViewController& self, double, double dy) { self.handleResize(0, -dy); }));
}

void BrowserViewController::handleResize(double deltaWidth, double deltaHeight) {
  const platform::Size current = root_->frameSize();
  const platform::Size size = shownSize({current.width + deltaWidth, current.height + deltaHeight});
  // Most drag events change nothing once a minimum is reached; they touch nothing either. A
  // first event, even without movement, makes the view adopt the size its frame has.
  if (preferredContentSize_ == size) {
    return;
  }
  preferredContentSize_ = size;
  // A detached window follows; the popover is no such window, and takes the size from the
  // delegate. Resizing keeps the window's top left corner, as the frame's own edges would.
  if (platform::Window* window = root_->window()) {
    window->setContentSize(size);
  }
  if (std::shared_ptr<BrowserViewControllerDelegate> delegate = delegate_.lock()) {
    delegate->browserViewControllerDidResize(*this, size.width, size.height);
  }
  root_->setFrameSize(size);
}

std::shared_ptr<platform::Image> BrowserViewController::symbol(platform::Symbol symbol) const {
  return platform_.images().symbol(symbol);
}

// ---- loading ----

void BrowserViewController::loadRequest(const std::string& url) {
  webView_->load(url, kRequestTimeout);
}

void BrowserViewController::loadURL(std::string_view text, bool preserveBookmarkId) {
  view();
  if (!preserveBookmarkId) {
    currentBookmarkId_.reset();
  }
  const std::string trimmed = trimWhitespaceAndNewlines(text);
  if (trimmed.empty() || trimmed == kBlankPage) {
    // Remember what was shown, so that the next opening of the bookmark can come back to it.
    if (auto shown = webView_->url(); shown && *shown != kBlankPage) {
      lastVisitedURL_ = *shown;
    }
    loadRequest(std::string(kBlankPage));
    showAddress("");
    return;
  }
  std::string normalized = normalizedAddress(trimmed);
  if (!parseURL(normalized)) {
    return;
  }
  lastVisitedURL_ = normalized;
  loadRequest(normalized);
  showAddress(normalized);
}

void BrowserViewController::loadBookmark(const Bookmark& bookmark) {
  if (!root_) {
    // The view is made for the first bookmark it shows, and shares a web process with other
    // views of that site.
    siteURL_ = normalizedAddress(bookmark.url);
  }
  view();
  const std::string normalized = normalizedAddress(bookmark.url);
  originalURL_ = normalized;
  const bool wasCurrent = currentBookmarkId_ && *currentBookmarkId_ == bookmark.id;

  // A size no screen can hold (a hand-edited file, another program's) is shown as one that
  // fits; the record keeps it until the program next writes a size for it, which is the shown
  // one.
  const platform::Size size = shownSize({bookmark.preferredWidth.value_or(kDefaultBrowserWidth),
                                         bookmark.preferredHeight.value_or(kDefaultBrowserHeight)});
  if (preferredContentSize_ != size) {
    preferredContentSize_ = size;
    root_->setFrameSize(size);
  }
  webView_->setCustomUserAgent(bookmark.userAgent.value_or(std::string(defaultUserAgent)));
  currentBookmarkId_ = bookmark.id;

  if (bookmark.shouldReloadOnOpen) {
    loadURL(normalized, true);
  } else if (lastVisitedURL_ && !lastVisitedURL_->empty()) {
    if (webView_->url() != *lastVisitedURL_) {
      const std::string last = *lastVisitedURL_;
      loadURL(last, true);
    }
  } else if (!wasCurrent) {
    loadURL(normalized, true);
  }
}

bool BrowserViewController::hasNoPage() const {
  if (!webView_) {
    return true;
  }
  const std::optional<std::string> url = webView_->url();
  return !url || url->empty() || *url == kBlankPage;
}

// ---- toolbar actions ----

void BrowserViewController::urlTextFieldAction() {
  const std::string text = trimWhitespaceAndNewlines(urlTextField_->text());
  // Return ends the edit: from now on the field follows the page again.
  const bool held = std::exchange(addressHeldBack_, false);
  addressEdited_ = false;
  if (!text.empty()) {
    loadURL(text, false);
  } else if (held) {
    showWebViewAddress();
  }
}

void BrowserViewController::goBack() {
  webView_->goBack();
}

void BrowserViewController::goForward() {
  webView_->goForward();
}

void BrowserViewController::reload() {
  webView_->reload();
}

void BrowserViewController::goHome() {
  if (originalURL_) {
    const std::string home = *originalURL_;
    loadURL(home, true);
    return;
  }
  std::optional<std::string> homePage = platform_.defaults().string(kHomePageURLKey);
  if (homePage && !homePage->empty()) {
    loadURL(*homePage, false);
  }
}

// ---- following the web view ----

void BrowserViewController::showAddress(std::string address) {
  addressEdited_ = false;
  addressHeldBack_ = false;
  urlTextField_->setText(std::move(address));
}

void BrowserViewController::showWebViewAddress() {
  if (addressEdited_) {
    // The user is typing an address: a redirect or a script's pushState must not throw away
    // what was typed. The page's address is shown once the user leaves the field.
    addressHeldBack_ = true;
  } else {
    showAddress(webView_->url().value_or(""));
  }
  updateNavigationButtons();
  updatePageActionButtons();
}

void BrowserViewController::addressEditingDidEnd() {
  addressEdited_ = false;
  if (std::exchange(addressHeldBack_, false)) {
    showWebViewAddress();
  }
}

void BrowserViewController::urlDidChange() {
  showWebViewAddress();
}

void BrowserViewController::navigationDidFinish() {
  showWebViewAddress();
}

void BrowserViewController::loadingDidChange() {
  // The flag is read now, not when it changed: only the latest state matters.
  if (webView_->isLoading()) {
    progressIndicator_->startAnimation();
  } else {
    progressIndicator_->stopAnimation();
  }
}

void BrowserViewController::titleDidChange() {
  // The title is read now, not when it changed: a page that counts up quickly costs one
  // update for its latest count. Only a change of the count itself is told.
  const int count = unreadCountInTitle(webView_->title().value_or(""));
  if (count == unreadCount_) {
    return;
  }
  unreadCount_ = count;
  if (std::shared_ptr<BrowserViewControllerDelegate> delegate = delegate_.lock()) {
    delegate->browserViewControllerUnreadCountDidChange(*this);
  }
}

void BrowserViewController::updateNavigationButtons() {
  backButton_->setEnabled(webView_->canGoBack());
  forwardButton_->setEnabled(webView_->canGoForward());
}

// ---- page bookmark actions ----

std::optional<std::string> BrowserViewController::currentPageAddress() const {
  std::optional<std::string> address = webView_ ? webView_->url() : std::nullopt;
  if (!address || address->empty()) {
    return std::nullopt;
  }
  return address;
}

std::optional<std::size_t> BrowserViewController::firstBookmarkMatchingCurrentPage(
    const std::string& address) const {
  const std::vector<Bookmark>& stored = bookmarks_.bookmarks();
  for (std::size_t position = 0; position < stored.size(); ++position) {
    if (stored[position].url == address) {
      return position;
    }
  }
  return std::nullopt;
}

Bookmark BrowserViewController::newBookmarkForCurrentPage(const std::string& address) const {
  std::string title = webView_->title().value_or(address);
  return bookmarks_.factory().make(std::move(title), address);
}

void BrowserViewController::toggleCurrentPageFlag(PageFlag flag) {
  const std::optional<std::string> address = currentPageAddress();
  if (!address) {
    return;
  }
  if (const std::optional<std::size_t> match = firstBookmarkMatchingCurrentPage(*address)) {
    Bookmark changed = bookmarks_.bookmarks()[*match];
    bool& value = flag == PageFlag::Pinned ? changed.isPinned : changed.isAddedToMenuBar;
    value = !value;
    // By position, not by id: another record may carry the same id, and it must stay as it is.
    // A failed save is kept in memory and told by the bookmarks file's keeper.
    static_cast<void>(bookmarks_.replaceBookmark(*match, std::move(changed)));
  } else {
    Bookmark created = newBookmarkForCurrentPage(*address);
    created.isPinned = flag == PageFlag::Pinned;
    created.isAddedToMenuBar = flag == PageFlag::AddedToMenuBar;
    static_cast<void>(bookmarks_.addBookmark(std::move(created)));
  }
  updatePageActionButtons();
}

void BrowserViewController::toggleCurrentPagePin() {
  toggleCurrentPageFlag(PageFlag::Pinned);
}

void BrowserViewController::toggleCurrentPageMenuBar() {
  toggleCurrentPageFlag(PageFlag::AddedToMenuBar);
}

void BrowserViewController::addCurrentPageToBookmarks() {
  const std::optional<std::string> address = currentPageAddress();
  if (!address) {
    return;
  }
  Bookmark created = newBookmarkForCurrentPage(*address);
  // The alert quotes the title as the menus show it: a page may name itself with megabytes.
  const std::string title = platform::shownTitle(created.title);
  const Result<void> saved = bookmarks_.addBookmark(std::move(created));
  updatePageActionButtons();

  platform::Alert alert;
  if (saved.ok()) {
    alert.message = tr("Bookmark Added");
    alert.informativeText = formatText(tr("Saved: %s"), {title});
  } else {
    // The bookmark is in the list (and the menus) all the same; only the file lacks it.
    alert.message = tr("Bookmark Not Saved");
    alert.informativeText = formatText(tr("\"%s\" could not be saved (%s). It is kept while "
                                          "Wrenlight runs, which tries again to save it."),
                                       {title, saved.error().description});
    alert.style = platform::AlertStyle::Critical;
  }
  alert.buttons = {tr("OK")};
  platform_.dialogs().beginAlert(alert, {});
}

void BrowserViewController::updatePageActionButtons() {
  const std::optional<std::string> address = currentPageAddress();
  const std::optional<std::size_t> position =
      address ? firstBookmarkMatchingCurrentPage(*address) : std::nullopt;
  const Bookmark* match = position ? &bookmarks_.bookmarks()[*position] : nullptr;
  pinButton_->setImage(symbol(match && match->isPinned ? Symbol::PinFilled : Symbol::Pin));
  menuButton_->setImage(
      symbol(match && match->isAddedToMenuBar ? Symbol::MinusCircle : Symbol::PlusCircle));
  addBookmarkButton_->setEnabled(match == nullptr);
}

}  // namespace wrenlight
