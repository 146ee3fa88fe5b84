#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Web.h"
#include "tests/fake/FakeWebView.h"

namespace wrenlight::fake {

class FakeWidgets;

// Makes fake web views (and keeps every one). Removing website data completes at once,
// unless a test holds it to look at the moment in between.
class FakeWebEngine : public platform::WebEngine {
 public:
  // Views are also remembered by `widgets`, when given, so that view searches find them.
  explicit FakeWebEngine(FakeWidgets* widgets = nullptr) : widgets_(widgets) {}

  std::shared_ptr<platform::WebView> makeWebView(const std::string& siteURL) override;
  // A view like any other (in webViews(), with no site), whose relatedTo() is `opener`.
  std::shared_ptr<platform::WebView> makeRelatedWebView(platform::WebView& opener) override;
  void removeAllWebsiteData(std::function<void()> completion) override;
  void setNotificationPermissionsSource(
      std::function<platform::NotificationPermissions()> source) override {
    notificationPermissionsSource_ = std::move(source);
  }
  // What a web process starting now would be told.
  platform::NotificationPermissions notificationPermissions() const {
    return notificationPermissionsSource_ ? notificationPermissionsSource_()
                                          : platform::NotificationPermissions{};
  }

  const std::vector<std::shared_ptr<FakeWebView>>& webViews() const { return webViews_; }
  // The site each view was made for, in the order of webViews().
  const std::vector<std::string>& siteURLs() const { return siteURLs_; }
  int websiteDataRemovalCount() const { return removalCount_; }
  // While held, completions wait for completeWebsiteDataRemoval.
  void holdWebsiteDataRemoval(bool hold) { hold_ = hold; }
  // Runs the held completions; answers how many ran.
  int completeWebsiteDataRemoval();

 private:
  FakeWidgets* widgets_;
  std::vector<std::shared_ptr<FakeWebView>> webViews_;
  std::vector<std::string> siteURLs_;
  int removalCount_ = 0;
  bool hold_ = false;
  std::vector<std::function<void()>> held_;
  std::function<platform::NotificationPermissions()> notificationPermissionsSource_;
};

}  // namespace wrenlight::fake
