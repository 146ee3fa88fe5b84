#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Web.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/web/WebProcessGuard.h"
#include "platform/gtk/web/WindowOpenCalls.h"
#include "platform/gtk/widgets/DesktopView.h"
#include "platform/gtk/widgets/EditTarget.h"

namespace wrenlight::gtk {

// A WebKit web view in the engine's shared context. Each view has settings of its own, so
// each can send its own browser agent, and a web process of its own, so that a page that hangs
// or crashes takes no other view with it. The page's undo and redo, which WebKit keeps but
// binds to no key, answer the main menu's keys when the page has not used them.
class DesktopWebView : public platform::WebView, public DesktopView, public EditTarget {
 public:
  // With `related`, the view shares that view's web process (it keeps it for life).
  // `windowOpens` (which outlives the view) tells what the page's window.open calls asked
  // for.
  DesktopWebView(WebKitWebContext* context, WebKitUserContentManager* userContent,
                 WebKitWebView* related = nullptr, WindowOpenCalls* windowOpens = nullptr);
  ~DesktopWebView() override;
  DesktopWebView(const DesktopWebView&) = delete;
  DesktopWebView& operator=(const DesktopWebView&) = delete;

  WebKitWebView* webKitView() const { return WEBKIT_WEB_VIEW(widget()); }

  void setCustomUserAgent(std::string agent) override;
  std::string customUserAgent() const override;

  void load(const std::string& url, double timeoutSeconds) override;
  void loadPageRequest(const platform::NewWindowRequest& request, double timeoutSeconds) override;
  void goBack() override;
  void goForward() override;
  void reload() override;
  void stopLoading() override;
  void pauseAllMediaPlayback() override;
  void focus() override;

  std::optional<std::string> url() const override;
  std::optional<std::string> title() const override;
  bool isLoading() const override;
  bool canGoBack() const override;
  bool canGoForward() const override;

  [[nodiscard]] std::unique_ptr<platform::Observation> observeURL(
      std::function<void()> changed) override;
  [[nodiscard]] std::unique_ptr<platform::Observation> observeTitle(
      std::function<void()> changed) override;
  [[nodiscard]] std::unique_ptr<platform::Observation> observeLoading(
      std::function<void()> changed) override;
  void setNavigationFinishedHandler(std::function<void()> handler) override;
  void setNewWindowHandler(
      std::function<std::shared_ptr<platform::WebView>(const platform::NewWindowRequest&)> handler)
      override;
  void setReadyToShowHandler(std::function<void()> handler) override;
  void setCloseHandler(std::function<void()> handler) override;
  void setPermissionRequestHandler(
      std::function<void(std::shared_ptr<platform::PermissionRequest>)> handler) override;
  void setNotificationHandler(
      std::function<void(std::shared_ptr<platform::PageNotification>)> handler) override;

  bool performEditCommand(platform::EditCommand command) override;
  bool dropsUnusedKeys() const override;

 private:
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  static gboolean onShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                     gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onReadyToShow(WebKitWebView* view, gpointer self);
  static void onClose(WebKitWebView* view, gpointer self);
  static gboolean onLoadTimeout(gpointer self);
  static void onTitleChanged(GObject* view, GParamSpec* property, gpointer self);
  static void onTitleElementAnswered(GObject* view, GAsyncResult* result, gpointer query);

  std::unique_ptr<platform::Observation> observe(const char* signal, std::function<void()> changed);
  // Everything a load the program starts does before and after WebKit is asked.
  void beginLoad();
  // WebKit reports an empty title element as no title at all; when it reports none, the page
  // is asked whether it has one, and the answer kept for the page shown.
  void askForTitleElement();
  void startLoadTimeout(double seconds);
  void cancelLoadTimeout();

  std::string customUserAgent_;
  std::function<void()> navigationFinished_;
  std::function<std::shared_ptr<platform::WebView>(const platform::NewWindowRequest&)> newWindow_;
  std::function<void()> readyToShow_;
  std::function<void()> close_;
  std::function<void(std::shared_ptr<platform::PermissionRequest>)> permissionRequest_;
  std::function<void(std::shared_ptr<platform::PageNotification>)> notification_;
  WindowOpenCalls* windowOpens_;
  // The target a link or form named for a new window, with its address: WebKit tells it when
  // it asks whether the new window may open, not when it asks for its view.
  struct Target {
    std::string url;
    std::string name;
  };
  std::optional<Target> newWindowTarget_;
  // The pending time-out of the load last started with load(), if there is one.
  SourceId loadTimeout_;
  // load() was called and its load has not started yet: events until then belong to the
  // load it replaced and must not cancel its time-out.
  bool awaitingLoadStart_ = false;
  bool loadFailed_ = false;
  // The page shown has a title element, so a title WebKit reports as none is an empty one.
  bool hasTitleElement_ = false;
  // Counts the documents the view has shown, so that an answer about one that is gone is
  // dropped.
  unsigned documentCount_ = 0;
  // Observations hold this weakly: their handlers stop with the view even if they outlive it.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  // Stops scripts the view runs from finishing into a view that is gone.
  GObjectPtr<GCancellable> cancellable_;
  SignalConnection loadChanged_;
  SignalConnection loadFailedConnection_;
  SignalConnection create_;
  SignalConnection permissionRequestConnection_;
  SignalConnection showNotification_;
  SignalConnection decidePolicy_;
  SignalConnection readyToShowConnection_;
  SignalConnection closeConnection_;
  SignalConnection titleChanged_;
  // Ends the page's process when it hangs while hidden, and brings the view back after any
  // ending.
  WebProcessGuard processGuard_;
};

}  // namespace wrenlight::gtk
