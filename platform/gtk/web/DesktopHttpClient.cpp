#include "platform/gtk/web/DesktopHttpClient.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace wrenlight::gtk {

struct DesktopHttpClient::Registry {
  std::set<Pending*> live;
  // Set when the client goes: from then on no completion runs.
  bool closed = false;
};

// One request in flight. It owns itself: the step that ends it (the response, or the
// refusal of a URL that cannot be fetched) deletes it.
struct DesktopHttpClient::Pending {
  std::weak_ptr<Registry> registry;
  std::function<void(const platform::HttpResponse&)> completion;
  GObjectPtr<SoupMessage> message;
  // Cancelled by the request's own time-out or by the client going away.
  GObjectPtr<GCancellable> cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  guint timeout = 0;
  bool timedOut = false;
  std::string error;

  explicit Pending(const std::shared_ptr<Registry>& owner) : registry(owner) {
    owner->live.insert(this);
  }
  ~Pending() {
    if (timeout != 0) {
      g_source_remove(timeout);
    }
    if (auto owner = registry.lock()) {
      owner->live.erase(this);
    }
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  void complete(const platform::HttpResponse& response) {
    auto owner = registry.lock();
    if (owner && !owner->closed && completion) {
      completion(response);
    }
  }
};

DesktopHttpClient::DesktopHttpClient(const std::filesystem::path& cacheFolder)
    : session_(GObjectPtr<SoupSession>::adopt(soup_session_new())),
      registry_(std::make_shared<Registry>()) {
  std::error_code ignored;
  std::filesystem::create_directories(cacheFolder, ignored);
  // A cache for this user alone may keep private responses too.
  cache_ =
      GObjectPtr<SoupCache>::adopt(soup_cache_new(cacheFolder.c_str(), SOUP_CACHE_SINGLE_USER));
  soup_cache_load(cache_.get());
  soup_session_add_feature(session_.get(), SOUP_SESSION_FEATURE(cache_.get()));
}

DesktopHttpClient::~DesktopHttpClient() {
  // First make sure no completion can run any more: cancelling may finish a request at once,
  // and flushing the cache below runs the main loop, with it the callbacks of the rest.
  registry_->closed = true;
  const std::set<Pending*> live = registry_->live;
  for (Pending* pending : live) {
    // One that an earlier cancellation finished is no longer registered.
    if (registry_->live.count(pending) != 0) {
      g_cancellable_cancel(pending->cancellable.get());
    }
  }
  soup_session_abort(session_.get());
  // What was fetched this run is there for the next one.
  soup_cache_flush(cache_.get());
  soup_cache_dump(cache_.get());
}

void DesktopHttpClient::fetch(
    const platform::HttpRequest& request,
    std::function<void(const platform::HttpResponse& response)> completion) {
  auto* pending = new Pending(registry_);
  pending->completion = std::move(completion);

  SoupMessage* message = soup_message_new(SOUP_METHOD_GET, request.url.c_str());
  if (!message) {
    // Still answered on a later pass of the main loop, like every other request.
    pending->error = "unsupported URL: " + request.url;
    g_idle_add(onRejected, pending);
    return;
  }
  pending->message = GObjectPtr<SoupMessage>::adopt(message);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }

  // The session's own time-out would be the same for every request and counts idle time
  // only; a timer of its own gives each request its whole allowance.
  if (std::isfinite(request.timeoutSeconds) && request.timeoutSeconds > 0) {
    const double milliseconds =
        std::min(request.timeoutSeconds * 1000.0, static_cast<double>(G_MAXUINT));
    pending->timeout =
        g_timeout_add(static_cast<guint>(std::lround(milliseconds)), onTimeout, pending);
  }

  soup_session_send_and_read_async(session_.get(), message, G_PRIORITY_DEFAULT,
                                   pending->cancellable.get(), onSent, pending);
}

void DesktopHttpClient::clearCache() {
  soup_cache_clear(cache_.get());
  // The index on disk would otherwise still list the removed files until the program ends.
  soup_cache_dump(cache_.get());
}

gboolean DesktopHttpClient::onTimeout(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->timeout = 0;
  pending->timedOut = true;
  g_cancellable_cancel(pending->cancellable.get());
  return G_SOURCE_REMOVE;
}

gboolean DesktopHttpClient::onRejected(gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  platform::HttpResponse response;
  response.error = pending->error;
  pending->complete(response);
  return G_SOURCE_REMOVE;
}

void DesktopHttpClient::onSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);

  platform::HttpResponse response;
  response.status = static_cast<int>(soup_message_get_status(pending->message.get()));
  if (bytes) {
    gsize size = 0;
    const auto* body = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    response.body = std::string(body ? body : "", size);
    g_bytes_unref(bytes);
  }
  if (error) {
    response.error =
        pending->timedOut ? std::string("The request timed out.") : std::string(error->message);
    g_error_free(error);
  }
  pending->complete(response);
}

}  // namespace wrenlight::gtk
