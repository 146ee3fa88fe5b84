#include "platform/gtk/web/DesktopWebEngine.h"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/web/DesktopWebView.h"
#include "platform/gtk/web/MediaPauseScript.h"

namespace wrenlight::gtk {
namespace {

struct PendingRemoval {
  std::weak_ptr<int> engine;
  std::function<void()> completion;
};

void removalDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRemoval> pending(static_cast<PendingRemoval*>(data));
  GError* error = nullptr;
  webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  if (error) {
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      logDebug(std::string("Removing website data failed: ") + error->message);
    }
    g_error_free(error);
  }
  // The controller asked to be told when the data is gone, failed or not; an engine that is
  // gone has nobody left to tell.
  if (!pending->engine.expired() && pending->completion) {
    pending->completion();
  }
}

}  // namespace

platform::WebMemoryLimit DesktopWebEngine::memoryLimitForThisMachine() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  const std::uint64_t physical =
      pages > 0 && pageSize > 0
          ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
          : 0;
  return platform::webMemoryLimitFor(physical);
}

DesktopWebEngine::DesktopWebEngine(const std::filesystem::path& dataFolder,
                                   const std::filesystem::path& cacheFolder, LogSink& log,
                                   const platform::WebMemoryLimit& memoryLimit)
    : cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder, ignored);
  std::filesystem::create_directories(cacheFolder, ignored);

  // Without folders of its own WebKit would pick ones named after the program's name, and
  // keep cookies in memory only.
  dataManager_ = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", dataFolder.c_str(),
                                      "base-cache-directory", cacheFolder.c_str(), nullptr));
  // The memory limit reaches the web processes only as a property given when the context is
  // made; web processes started later keep to it.
  g_autoptr(WebKitMemoryPressureSettings) memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, memoryLimit.limitMegabytes);
  webkit_memory_pressure_settings_set_kill_threshold(memory, memoryLimit.killFraction);
  webkit_memory_pressure_settings_set_poll_interval(memory, memoryLimit.pollIntervalSeconds);
  context_ = GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", dataManager_.get(),
                   "memory-pressure-settings", memory, nullptr)));

  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(dataManager_.get());
  const std::filesystem::path cookieFile = dataFolder / "cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);

  // Web processes run in a sandbox; it can only be switched on before the first one starts,
  // which is why it happens here, before any view exists.
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);

  userContent_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  gchar* token = g_uuid_string_random();
  const std::string source = mediaPauseUserScript(token);
  g_free(token);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kMediaPauseWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(userContent_.get(), script);
  webkit_user_script_unref(script);
  windowOpenCalls_ = std::make_unique<WindowOpenCalls>(userContent_.get());

  downloads_ = std::make_unique<DesktopDownloads>(context_.get(), log);

  initializeNotificationPermissions_ = SignalConnection(
      context_.get(), g_signal_connect(context_.get(), "initialize-notification-permissions",
                                       G_CALLBACK(onInitializeNotificationPermissions), this));
}

void DesktopWebEngine::setNotificationPermissionsSource(
    std::function<platform::NotificationPermissions()> source) {
  notificationPermissions_ = std::move(source);
}

void DesktopWebEngine::onInitializeNotificationPermissions(WebKitWebContext* context,
                                                           gpointer data) {
  auto* self = static_cast<DesktopWebEngine*>(data);
  if (!self->notificationPermissions_) {
    return;
  }
  // Each web process is told as it starts; an allowed page reads "granted"
  // (Notification.permission) before it asks. WebKit shows a refused page "default" all the
  // same, and still hands on its request, which the remembered answer then refuses.
  const platform::NotificationPermissions permissions = self->notificationPermissions_();
  const auto origins = [](const std::vector<Site>& sites) {
    GList* list = nullptr;
    for (const Site& site : sites) {
      // WebKit takes 0 for the scheme's own port.
      list =
          g_list_prepend(list, webkit_security_origin_new(site.scheme.c_str(), site.host.c_str(),
                                                          site.hasDefaultPort() ? 0 : site.port));
    }
    return list;
  };
  GList* allowed = origins(permissions.allowed);
  GList* denied = origins(permissions.denied);
  webkit_web_context_initialize_notification_permissions(context, allowed, denied);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(denied, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

DesktopWebEngine::~DesktopWebEngine() {
  lifetime_.reset();
  g_cancellable_cancel(cancellable_.get());
}

std::string DesktopWebEngine::siteOf(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) {
    return {};
  }
  std::string site;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme && host && *host &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0)) {
    gchar* lowerScheme = g_ascii_strdown(scheme, -1);
    gchar* lowerHost = g_ascii_strdown(host, -1);
    // The public suffix list says where a registrable domain starts; addresses, localhost
    // and names the list does not know are a site of their own.
    const char* base = soup_tld_get_base_domain(lowerHost, nullptr);
    site = std::string(lowerScheme) + "://" + (base ? base : lowerHost);
    g_free(lowerScheme);
    g_free(lowerHost);
  }
  g_uri_unref(uri);
  return site;
}

std::shared_ptr<platform::WebView> DesktopWebEngine::makeWebView(const std::string& siteURL) {
  const std::string site = siteOf(siteURL);
  WebKitWebView* related = nullptr;
  std::vector<std::weak_ptr<DesktopWebView>>* sameSite = nullptr;
  if (!site.empty()) {
    sameSite = &viewsBySite_[site];
    std::erase_if(*sameSite,
                  [](const std::weak_ptr<DesktopWebView>& view) { return view.expired(); });
    if (!sameSite->empty()) {
      related = sameSite->front().lock()->webKitView();
    }
  }
  auto view = std::make_shared<DesktopWebView>(context_.get(), userContent_.get(), related,
                                               windowOpenCalls_.get());
  if (sameSite) {
    sameSite->push_back(view);
  }
  return view;
}

std::shared_ptr<platform::WebView> DesktopWebEngine::makeRelatedWebView(platform::WebView& opener) {
  auto* own = dynamic_cast<DesktopWebView*>(&opener);
  return std::make_shared<DesktopWebView>(context_.get(), userContent_.get(),
                                          own ? own->webKitView() : nullptr,
                                          windowOpenCalls_.get());
}

void DesktopWebEngine::removeAllWebsiteData(std::function<void()> completion) {
  auto* pending = new PendingRemoval{lifetime_, std::move(completion)};
  webkit_website_data_manager_clear(dataManager_.get(), WEBKIT_WEBSITE_DATA_ALL, 0,
                                    cancellable_.get(), removalDone, pending);
}

}  // namespace wrenlight::gtk
