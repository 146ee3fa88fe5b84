#pragma once

#include <functional>
#include <memory>

#include "platform/Platform.h"

namespace wrenlight {

// A page's popup (a sign-in page, as a rule) in a small window of its own: the page's title
// in the title bar, its address read-only under it, so that the user sees which site asks
// for a password, and the page below. The window opens in front of whatever shows the page
// that opened it, once the engine has the popup's page ready, and closes when the page calls
// window.close() or the user closes it; the page goes with it. Made and kept by the opener's
// browser view, always through a shared pointer.
class PopupWindowController : public std::enable_shared_from_this<PopupWindowController> {
 public:
  // The address row above the page: a 24-point field with 6 points above and below.
  static constexpr double kAddressRowHeight = 36;

  // `webView` is the view the engine made for the popup; `opener` is the view of the page
  // that opened it, which the window is kept in front of.
  static std::shared_ptr<PopupWindowController> create(platform::Platform& platform,
                                                       std::shared_ptr<platform::WebView> webView,
                                                       platform::Size pageSize,
                                                       std::weak_ptr<platform::View> opener);
  // Runs once the window has closed, however it was closed.
  void setDidCloseHandler(std::function<void()> handler) { didClose_ = std::move(handler); }
  PopupWindowController(const PopupWindowController&) = delete;
  PopupWindowController& operator=(const PopupWindowController&) = delete;

  platform::Window& window() const { return *window_; }
  platform::WebView& webView() const { return *webView_; }
  platform::TextField& addressField() const { return *addressField_; }

 private:
  PopupWindowController(platform::Platform& platform, std::shared_ptr<platform::WebView> webView,
                        std::weak_ptr<platform::View> opener);
  void build(platform::Size pageSize);
  void show();
  void pageDidChange();
  void windowWillClose();

  platform::Platform& platform_;
  std::shared_ptr<platform::WebView> webView_;
  std::weak_ptr<platform::View> opener_;
  std::function<void()> didClose_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::TextField> addressField_;
  std::unique_ptr<platform::Observation> urlObservation_;
  std::unique_ptr<platform::Observation> titleObservation_;
  bool closed_ = false;
};

}  // namespace wrenlight
