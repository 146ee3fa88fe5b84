#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/LogSink.h"
#include "platform/Web.h"
#include "platform/WebMemoryLimit.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/web/DesktopDownloads.h"
#include "platform/gtk/web/WindowOpenCalls.h"

namespace wrenlight::gtk {

class DesktopWebView;

// The one web engine of the program: a single web context whose website data (cookies,
// storage, caches) lives in the given folders and survives restarts, shared by every web
// view it makes. Downloads from its pages go through DesktopDownloads, which writes to `log`.
class DesktopWebEngine : public platform::WebEngine {
 public:
  // `dataFolder` keeps cookies and storage, `cacheFolder` what can be fetched again; every web
  // process keeps to `memoryLimit`.
  DesktopWebEngine(const std::filesystem::path& dataFolder,
                   const std::filesystem::path& cacheFolder, LogSink& log,
                   const platform::WebMemoryLimit& memoryLimit = memoryLimitForThisMachine());
  ~DesktopWebEngine() override;
  DesktopWebEngine(const DesktopWebEngine&) = delete;
  DesktopWebEngine& operator=(const DesktopWebEngine&) = delete;

  // Views of one site (scheme and registrable domain, or the host where there is none, as
  // for addresses and localhost) share the web process of the first of them still alive.
  std::shared_ptr<platform::WebView> makeWebView(const std::string& siteURL) override;
  // Made only for views of this engine; any other opener gets a view of its own.
  std::shared_ptr<platform::WebView> makeRelatedWebView(platform::WebView& opener) override;
  void removeAllWebsiteData(std::function<void()> completion) override;
  void setNotificationPermissionsSource(
      std::function<platform::NotificationPermissions()> source) override;

  WebKitWebContext* context() const { return context_.get(); }

  // The limit for the memory this machine has.
  static platform::WebMemoryLimit memoryLimitForThisMachine();

  // "https://example.co.uk" for "https://www.example.co.uk/page"; empty for an address that
  // is not http(s) or has no host.
  static std::string siteOf(const std::string& url);

 private:
  GObjectPtr<WebKitWebsiteDataManager> dataManager_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> userContent_;
  std::unique_ptr<WindowOpenCalls> windowOpenCalls_;
  // Goes before the context it listens to.
  std::unique_ptr<DesktopDownloads> downloads_;
  // The views made for each site, for the next view of that site to share a process with.
  std::map<std::string, std::vector<std::weak_ptr<DesktopWebView>>> viewsBySite_;
  static void onInitializeNotificationPermissions(WebKitWebContext* context, gpointer self);

  std::function<platform::NotificationPermissions()> notificationPermissions_;
  SignalConnection initializeNotificationPermissions_;
  // Cancelled when the engine goes, so pending removals end early.
  GObjectPtr<GCancellable> cancellable_;
  // Completions hold this weakly and do nothing once the engine is gone.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace wrenlight::gtk
