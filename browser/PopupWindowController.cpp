#include "browser/PopupWindowController.h"

#include <utility>

#include "browser/BrowserViewController.h"
#include "model/Translation.h"
#include "model/Url.h"
#include "platform/Callbacks.h"
#include "platform/MenuLabels.h"

namespace wrenlight {

using platform::weakly;

namespace {

constexpr double kAddressFieldHeight = 24;
constexpr double kAddressInset = 6;
constexpr double kEdgeInset = 8;

}  // namespace

std::shared_ptr<PopupWindowController> PopupWindowController::create(
    platform::Platform& platform, std::shared_ptr<platform::WebView> webView,
    platform::Size pageSize, std::weak_ptr<platform::View> opener) {
  std::shared_ptr<PopupWindowController> controller(
      new PopupWindowController(platform, std::move(webView), std::move(opener)));
  controller->build(pageSize);
  return controller;
}

PopupWindowController::PopupWindowController(platform::Platform& platform,
                                             std::shared_ptr<platform::WebView> webView,
                                             std::weak_ptr<platform::View> opener)
    : platform_(platform), webView_(std::move(webView)), opener_(std::move(opener)) {}

void PopupWindowController::build(platform::Size pageSize) {
  platform::Widgets& widgets = platform_.widgets();
  addressField_ = widgets.makeTextField();
  // Read-only: the popup shows where it is, and goes only where its page takes it.
  addressField_->setEditable(false);
  addressField_->setAccessibleName(tr("Address"));
  addressField_->setFixedSize(std::nullopt, kAddressFieldHeight);

  auto column = widgets.makeStack(platform::Orientation::Vertical);
  column->setSpacing(0);
  column->addArrangedView(addressField_,
                          platform::StackItem{false, platform::Insets{kAddressInset, kEdgeInset,
                                                                      kAddressInset, kEdgeInset}});
  column->addArrangedView(webView_, platform::StackItem{true, {}});
  column->setFrameSize({pageSize.width, pageSize.height + kAddressRowHeight});

  platform::WindowStyle style;
  style.resizable = true;
  // Placed over its opener when shown; the work area's corner until then.
  window_ =
      platform_.makeWindow({platform_.application().workArea().origin, column->frameSize()}, style);
  window_->setContent(column);

  const std::weak_ptr<PopupWindowController> weak = weak_from_this();
  platform::Application& application = platform_.application();
  // As in the browser view, the observers only queue their work.
  const auto queue = [weak, &application] {
    application.postToMainQueue(
        weakly(weak, [](PopupWindowController& self) { self.pageDidChange(); }));
  };
  urlObservation_ = webView_->observeURL(queue);
  titleObservation_ = webView_->observeTitle(queue);
  webView_->setReadyToShowHandler(weakly(weak, [](PopupWindowController& self) { self.show(); }));
  webView_->setCloseHandler(
      weakly(weak, [](PopupWindowController& self) { self.window_->close(); }));
  // A popup opens no popups of its own: what its page asks for opens in it, where the page
  // could have navigated itself.
  webView_->setNewWindowHandler(
      [weak](const platform::NewWindowRequest& request) -> std::shared_ptr<platform::WebView> {
        if (auto self = weak.lock(); self && isOpenableFromPage(request.url)) {
          self->webView_->loadPageRequest(request, BrowserViewController::kRequestTimeout);
        }
        return nullptr;
      });
  window_->setWillCloseHandler(
      weakly(weak, [](PopupWindowController& self) { self.windowWillClose(); }));
  pageDidChange();
}

void PopupWindowController::show() {
  if (closed_) {
    return;
  }
  if (std::shared_ptr<platform::View> opener = opener_.lock()) {
    window_->setTransientFor(*opener);
  }
  window_->makeKeyAndOrderFront();
  // The keyboard goes to the page (its password field), not to the address above it.
  webView_->focus();
}

void PopupWindowController::pageDidChange() {
  const std::string address = webView_->url().value_or("");
  addressField_->setText(address);
  // A title bar shows one line: the title as the menus show it, or the address until the
  // page names itself.
  const std::optional<std::string> title = webView_->title();
  window_->setTitle(platform::shownTitle(title && !title->empty() ? *title : address));
}

void PopupWindowController::windowWillClose() {
  if (std::exchange(closed_, true)) {
    return;
  }
  // The popup's page ends with its window, so that its opener sees it closed; the window
  // lets go of the view once it has closed.
  webView_->stopLoading();
  urlObservation_.reset();
  titleObservation_.reset();
  platform::callHandler(didClose_);
}

}  // namespace wrenlight
