#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/SitePermissions.h"
#include "platform/Views.h"
#include "platform/WindowFeatures.h"

namespace wrenlight::platform {

// Ends an observation when destroyed.
class Observation {
 public:
  virtual ~Observation() = default;
};

// The engine's own form of a request a page made, with its method, headers and body; only
// the engine that made it can load it.
class PageRequest {
 public:
  virtual ~PageRequest() = default;
};

// A page's request for a new window or tab. A request that names an existing frame never
// comes here: the engine loads it into that frame itself.
struct NewWindowRequest {
  std::string url;
  // Loading this sends what the page asked for (a form's posted body included), where
  // loading `url` would only fetch the address.
  std::shared_ptr<const PageRequest> request;
  // The name the page gave the window (window.open's second argument, a link's or a form's
  // target); empty for none and for "_blank".
  std::string targetName;
  // What window.open asked of the window; nothing for a link or a form.
  WindowFeatures features;
  // A click or key press in the page asked for it, not a script on its own.
  bool userGesture = false;
};

// A page's request for permissions (to show notifications, to use the camera or microphone,
// to know the location). It is answered once; one let go of unanswered is refused, as the
// engine refuses every request nobody handles.
class PermissionRequest {
 public:
  virtual ~PermissionRequest() = default;
  // What the page asks for: one kind, or the camera and the microphone together.
  virtual std::vector<PermissionKind> kinds() const = 0;
  virtual void allow() = 0;
  virtual void deny() = 0;
};

// A notification a page shows (the web's `new Notification(title, {body})`).
class PageNotification {
 public:
  virtual ~PageNotification() = default;
  virtual std::string title() const = 0;
  virtual std::string body() const = 0;
  // Tells the page that the user clicked it: the page gets its click event.
  virtual void clicked() = 0;
  // Tells the page that it is closed (the user or the desktop closed it).
  virtual void close() = 0;
  // Runs once when the notification ends on the page's side: the page closed it, or the page
  // went.
  virtual void setClosedHandler(std::function<void()> handler) = 0;
};

// A web page view. Every web view shares the one persistent website data store.
class WebView : public virtual View {
 public:
  // Sent with every later request; an empty text means the engine's own agent.
  virtual void setCustomUserAgent(std::string agent) = 0;
  virtual std::string customUserAgent() const = 0;

  // Starts loading `url`; a load still running after `timeoutSeconds` is stopped.
  virtual void load(const std::string& url, double timeoutSeconds) = 0;
  // Starts loading a request a page made, as the page made it; one without a request of this
  // view's engine is loaded by its address.
  virtual void loadPageRequest(const NewWindowRequest& request, double timeoutSeconds) = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;
  virtual void reload() = 0;
  virtual void stopLoading() = 0;
  // Pauses every audio and video element of the page, in every frame.
  virtual void pauseAllMediaPlayback() = 0;
  // Makes the page its window's focused control, so that typing reaches it.
  virtual void focus() = 0;

  // The current address as an absolute string; none before anything was loaded.
  virtual std::optional<std::string> url() const = 0;
  virtual std::optional<std::string> title() const = 0;
  virtual bool isLoading() const = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;

  // Each runs when its value has changed; the observation ends with the returned object.
  [[nodiscard]] virtual std::unique_ptr<Observation> observeURL(std::function<void()> changed) = 0;
  [[nodiscard]] virtual std::unique_ptr<Observation> observeLoading(
      std::function<void()> changed) = 0;
  // The page's title, also while the view is hidden (a page keeps working in the tray).
  [[nodiscard]] virtual std::unique_ptr<Observation> observeTitle(
      std::function<void()> changed) = 0;
  virtual void setNavigationFinishedHandler(std::function<void()> handler) = 0;
  // A page asked for a new window. The handler answers with the view the new window's page is
  // to live in, made by WebEngine::makeRelatedWebView for this view; the engine then loads the
  // request there and tells that view when it is ready to be shown. Without a view (the
  // handler may have loaded the request somewhere itself) the page gets no window.
  virtual void setNewWindowHandler(
      std::function<std::shared_ptr<WebView>(const NewWindowRequest&)> handler) = 0;
  // For a view handed back for a new window: its page is ready to be shown.
  virtual void setReadyToShowHandler(std::function<void()> handler) = 0;
  // The page asked to close its window (window.close() in a window a script opened).
  virtual void setCloseHandler(std::function<void()> handler) = 0;
  // The page asked for a permission; without a handler every request is refused.
  virtual void setPermissionRequestHandler(
      std::function<void(std::shared_ptr<PermissionRequest>)> handler) = 0;
  // The page shows a notification; without a handler it is dropped.
  virtual void setNotificationHandler(
      std::function<void(std::shared_ptr<PageNotification>)> handler) = 0;
};

// The sites whose notifications are allowed, and refused, without asking.
struct NotificationPermissions {
  std::vector<Site> allowed;
  std::vector<Site> denied;
};

class WebEngine {
 public:
  virtual ~WebEngine() = default;
  // A view for pages of the site of `siteURL` (empty for no site in particular). Views made
  // for one site may share a web process, which a second page of a site then costs little;
  // views of different sites never do.
  virtual std::shared_ptr<WebView> makeWebView(const std::string& siteURL) = 0;
  // A view for a window the page of `opener` opens: it shares the opener's web process and
  // session (its cookies and storage), and its page has the opener's as window.opener once
  // the opener's new-window handler hands it back.
  virtual std::shared_ptr<WebView> makeRelatedWebView(WebView& opener) = 0;
  // Removes every kind of website data (cookies, storage, caches) of every site.
  virtual void removeAllWebsiteData(std::function<void()> completion) = 0;
  // Where the engine learns the notification answers given before: asked as each web process
  // starts, so that a page reads its answer (`Notification.permission`) before it asks.
  virtual void setNotificationPermissionsSource(
      std::function<NotificationPermissions()> source) = 0;
};

struct HttpRequest {
  // What a response body may hold unless a request says otherwise: far more than any icon or
  // small document, and little enough that a hostile server cannot exhaust memory.
  static constexpr std::size_t kDefaultMaximumBytes = 4 * 1024 * 1024;

  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  double timeoutSeconds = 60;
  // A body that would grow beyond this many bytes fails the request: the response then has
  // no body and an error.
  std::size_t maximumBytes = kDefaultMaximumBytes;
};

struct HttpResponse {
  int status = 0;
  std::optional<std::string> body;   // none when nothing came back
  std::optional<std::string> error;  // why the request failed, when it did
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Fetches `request` in the background; `completion` runs on the main loop.
  virtual void fetch(const HttpRequest& request,
                     std::function<void(const HttpResponse& response)> completion) = 0;
  // Forgets every response kept for later requests, so that each is fetched afresh.
  virtual void clearCache() = 0;
};

}  // namespace wrenlight::platform
