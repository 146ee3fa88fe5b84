#include "platform/gtk/web/GtkWebEngine.h"

#include <string>
#include <system_error>

#include "platform/gtk/web/GtkWebView.h"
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
      g_warning("Removing website data failed: %s", error->message);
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

GtkWebEngine::GtkWebEngine(const std::filesystem::path& dataFolder,
                           const std::filesystem::path& cacheFolder, LogSink& log)
    : cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder, ignored);
  std::filesystem::create_directories(cacheFolder, ignored);

  // Without folders of its own WebKit would pick ones named after the program's name, and
  // keep cookies in memory only.
  dataManager_ = GObjectPtr<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", dataFolder.c_str(),
                                      "base-cache-directory", cacheFolder.c_str(), nullptr));
  context_ = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(dataManager_.get()));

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

  downloads_ = std::make_unique<GtkDownloads>(context_.get(), log);
}

GtkWebEngine::~GtkWebEngine() {
  lifetime_.reset();
  g_cancellable_cancel(cancellable_.get());
}

std::shared_ptr<platform::WebView> GtkWebEngine::makeWebView() {
  return std::make_shared<GtkWebView>(context_.get(), userContent_.get());
}

void GtkWebEngine::removeAllWebsiteData(std::function<void()> completion) {
  auto* pending = new PendingRemoval{lifetime_, std::move(completion)};
  webkit_website_data_manager_clear(dataManager_.get(), WEBKIT_WEBSITE_DATA_ALL, 0,
                                    cancellable_.get(), removalDone, pending);
}

}  // namespace wrenlight::gtk
