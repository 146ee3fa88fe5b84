#pragma once

#include <libsoup/soup.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/Web.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// HTTP on libsoup, with an HTTP cache kept in a folder across runs, so that files fetched
// again (site icons) are served by the usual caching rules.
//
// Servers are not trusted: only http and https addresses are fetched, a body is read in
// chunks and never kept beyond the request's `maximumBytes` (an announced length above it
// fails the request before any of the body is read), and the request's time-out covers the
// whole exchange, so a response that never ends is cut off. Nothing ever blocks the main loop.
class DesktopHttpClient : public platform::HttpClient {
 public:
  explicit DesktopHttpClient(std::filesystem::path cacheFolder);
  // Cancels every request still running; their completions never run.
  ~DesktopHttpClient() override;
  DesktopHttpClient(const DesktopHttpClient&) = delete;
  DesktopHttpClient& operator=(const DesktopHttpClient&) = delete;

  void fetch(const platform::HttpRequest& request,
             std::function<void(const platform::HttpResponse& response)> completion) override;
  // Removes the cached responses, their files included, and writes the now empty index.
  void clearCache() override;

 private:
  struct Pending;
  // The requests still in flight, shared with each of them.
  struct Registry;

  static void onSent(GObject* source, GAsyncResult* result, gpointer data);
  static void onRead(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean onTimeout(gpointer data);
  static gboolean onRejected(gpointer data);

  // The session, made on first use.
  SoupSession* session();

  std::filesystem::path cacheFolder_;
  GObjectPtr<SoupSession> session_;
  GObjectPtr<SoupCache> cache_;
  // Requests hold this weakly; once it is closed or gone their completions are dropped.
  std::shared_ptr<Registry> registry_;
};

}  // namespace wrenlight::gtk
