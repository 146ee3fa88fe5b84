#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/LogSink.h"
#include "platform/Web.h"
#include "platform/gtk/web/WebModule.h"

namespace wrenlight::gtk {

// The web engine, made when the program first needs it: the web module (and with it WebKit,
// its libraries, its network process) is loaded and the engine created on the first web view
// or the first removal of website data, not at start, so that the tray icon and its menu
// never wait for them and a program nobody opens a page in holds none of it.
class LazyWebEngine : public platform::WebEngine {
 public:
  // `modulePaths` are tried in turn; the first that loads is used.
  LazyWebEngine(std::vector<std::filesystem::path> modulePaths, WebModuleSettings settings);
  ~LazyWebEngine() override;
  LazyWebEngine(const LazyWebEngine&) = delete;
  LazyWebEngine& operator=(const LazyWebEngine&) = delete;

  std::shared_ptr<platform::WebView> makeWebView(const std::string& siteURL) override;
  std::shared_ptr<platform::WebView> makeRelatedWebView(platform::WebView& opener) override;
  void removeAllWebsiteData(std::function<void()> completion) override;
  // Kept until the engine is made, which gets it then: asking would make it now.
  void setNotificationPermissionsSource(
      std::function<platform::NotificationPermissions()> source) override;

  // Whether the engine has been made (for tests of start-up).
  bool isLoaded() const { return engine_ != nullptr; }

  // The module next to the program in the build tree, then where it is installed.
  static std::vector<std::filesystem::path> defaultModulePaths();

 private:
  platform::WebEngine& engine();

  std::vector<std::filesystem::path> modulePaths_;
  WebModuleSettings settings_;
  // Kept loaded for the life of the process: code of the module runs until the very end
  // (WebKit's own exit handlers among it).
  void* module_ = nullptr;
  std::unique_ptr<platform::WebEngine> engine_;
  std::function<platform::NotificationPermissions()> notificationPermissions_;
};

}  // namespace wrenlight::gtk
