#include "platform/gtk/web/DesktopWebView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Callbacks.h"
#include "platform/gtk/web/DesktopPagePermissions.h"
#include "platform/gtk/web/MediaPauseScript.h"

namespace wrenlight::gtk {
namespace {

GtkWidget* makeWebKitView(WebKitWebContext* context, WebKitUserContentManager* userContent,
                          WebKitWebView* related) {
  // Settings of its own, not the context's shared default, so that the agent set on one view
  // never reaches another.
  WebKitSettings* settings = webkit_settings_new();
  // Calls in a chat page need the camera and the microphone (each asked for first) and WebRTC;
  // WebKit leaves them off unless told.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
  // A machine without a camera or a microphone never gets as far as asking: WebKit refuses
  // the page before. Its stand-in devices let the question be seen and answered on such a
  // machine (the test desktop), when asked for by the environment.
  if (g_getenv("WRENLIGHT_STAND_IN_CAPTURE_DEVICES")) {
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  }
  // A related view brings its context (and its web process) with it.
  GtkWidget* view = related ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                                      "user-content-manager", userContent,
                                                      "settings", settings, nullptr))
                            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                      "user-content-manager", userContent,
                                                      "settings", settings, nullptr));
  g_object_unref(settings);
  return view;
}

std::optional<std::string> optionalText(const gchar* text) {
  if (!text || !*text) {
    return std::nullopt;
  }
  return std::string(text);
}

// Ends a property observation by disconnecting its handler; the handler's function belongs
// to the connection and goes with it.
class SignalObservation : public platform::Observation {
 public:
  explicit SignalObservation(SignalConnection connection) : connection_(std::move(connection)) {}

 private:
  SignalConnection connection_;
};

// What an observation's handler holds: the function, and the view's lifetime, so a handler
// that the widget emits after the view is gone (while it is torn down) does nothing.
struct Observer {
  std::weak_ptr<int> view;
  std::function<void()> changed;
};

void runChanged(GObject*, GParamSpec*, gpointer data) {
  auto* observer = static_cast<Observer*>(data);
  if (!observer->view.expired() && observer->changed) {
    observer->changed();
  }
}

void deleteObserver(gpointer data, GClosure*) {
  delete static_cast<Observer*>(data);
}

// The request of a navigation action, kept after the action is gone.
class DesktopPageRequest : public platform::PageRequest {
 public:
  explicit DesktopPageRequest(WebKitURIRequest* request)
      : request_(GObjectPtr<WebKitURIRequest>::retain(request)) {}

  WebKitURIRequest* get() const { return request_.get(); }

 private:
  GObjectPtr<WebKitURIRequest> request_;
};

// Whether the document has an HTML title element; the first one is its title, even when
// empty.
constexpr char kTitleElementQuery[] =
    "document.getElementsByTagNameNS('http://www.w3.org/1999/xhtml', 'title').length > 0";

// An answer to kTitleElementQuery on its way, for the view's document of that count.
struct TitleElementQuery {
  std::weak_ptr<int> view;
  DesktopWebView* self;
  unsigned document;
};

void scriptDone(GObject* source, GAsyncResult* result, gpointer) {
  // Nothing is waited for; finishing just frees the result. A page that is gone or a script
  // that threw changes nothing for the caller.
  GError* error = nullptr;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
    g_object_unref(value);
  }
  if (error) {
    g_error_free(error);
  }
}

}  // namespace

DesktopWebView::DesktopWebView(WebKitWebContext* context, WebKitUserContentManager* userContent,
                               WebKitWebView* related, WindowOpenCalls* windowOpens)
    : DesktopView(makeWebKitView(context, userContent, related)),
      windowOpens_(windowOpens),
      cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())),
      processGuard_(webKitView()) {
  WebKitWebView* view = webKitView();
  loadChanged_ = SignalConnection(
      view, g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this));
  loadFailedConnection_ =
      SignalConnection(view, g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this));
  create_ = SignalConnection(view, g_signal_connect(view, "create", G_CALLBACK(onCreate), this));
  permissionRequestConnection_ = SignalConnection(
      view, g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), this));
  showNotification_ = SignalConnection(
      view, g_signal_connect(view, "show-notification", G_CALLBACK(onShowNotification), this));
  decidePolicy_ = SignalConnection(
      view, g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this));
  readyToShowConnection_ = SignalConnection(
      view, g_signal_connect(view, "ready-to-show", G_CALLBACK(onReadyToShow), this));
  closeConnection_ =
      SignalConnection(view, g_signal_connect(view, "close", G_CALLBACK(onClose), this));
  titleChanged_ = SignalConnection(
      view, g_signal_connect(view, "notify::title", G_CALLBACK(onTitleChanged), this));
  attachTo(widget());
}

DesktopWebView::~DesktopWebView() {
  detachFrom(widget());
  lifetime_.reset();
  cancelLoadTimeout();
  g_cancellable_cancel(cancellable_.get());
  // The signal connections go with the members, before the base lets go of the widget.
}

bool DesktopWebView::dropsUnusedKeys() const {
  // WebKit starts the page's web process with the first load; before that it answers no key.
  return webkit_web_view_get_uri(webKitView()) == nullptr;
}

bool DesktopWebView::performEditCommand(platform::EditCommand command) {
  // Only what WebKit has no key for: the page has had the key, and cut, copy, paste and
  // select-all were its to do or to leave.
  switch (command) {
    case platform::EditCommand::Undo:
      webkit_web_view_execute_editing_command(webKitView(), WEBKIT_EDITING_COMMAND_UNDO);
      return true;
    case platform::EditCommand::Redo:
      webkit_web_view_execute_editing_command(webKitView(), WEBKIT_EDITING_COMMAND_REDO);
      return true;
    case platform::EditCommand::Cut:
    case platform::EditCommand::Copy:
    case platform::EditCommand::Paste:
    case platform::EditCommand::SelectAll:
      break;
  }
  return false;
}

void DesktopWebView::setCustomUserAgent(std::string agent) {
  customUserAgent_ = std::move(agent);
  // An empty agent gives the engine's own one back.
  webkit_settings_set_user_agent(webkit_web_view_get_settings(webKitView()),
                                 customUserAgent_.empty() ? nullptr : customUserAgent_.c_str());
}

std::string DesktopWebView::customUserAgent() const {
  return customUserAgent_;
}

void DesktopWebView::beginLoad() {
  cancelLoadTimeout();
  processGuard_.loadRequested();
  awaitingLoadStart_ = true;
}

void DesktopWebView::load(const std::string& url, double timeoutSeconds) {
  beginLoad();
  webkit_web_view_load_uri(webKitView(), url.c_str());
  // WebKit has no time-out of its own for a load, so a timer stops one that hangs.
  startLoadTimeout(timeoutSeconds);
}

void DesktopWebView::loadPageRequest(const platform::NewWindowRequest& request,
                                     double timeoutSeconds) {
  const auto* own = dynamic_cast<const DesktopPageRequest*>(request.request.get());
  if (!own || !own->get()) {
    load(request.url, timeoutSeconds);
    return;
  }
  beginLoad();
  // WebKit sends the request as the page made it: a form posted into a new window keeps its
  // method and body.
  webkit_web_view_load_request(webKitView(), own->get());
  startLoadTimeout(timeoutSeconds);
}

void DesktopWebView::goBack() {
  cancelLoadTimeout();
  processGuard_.loadRequested();
  webkit_web_view_go_back(webKitView());
}

void DesktopWebView::goForward() {
  cancelLoadTimeout();
  processGuard_.loadRequested();
  webkit_web_view_go_forward(webKitView());
}

void DesktopWebView::reload() {
  cancelLoadTimeout();
  processGuard_.loadRequested();
  webkit_web_view_reload(webKitView());
}

void DesktopWebView::stopLoading() {
  cancelLoadTimeout();
  webkit_web_view_stop_loading(webKitView());
}

void DesktopWebView::pauseAllMediaPlayback() {
  // Scripts the browser runs reach the main frame only; the pausing script installed in
  // every frame takes the request on from there to each child frame.
  const std::string_view call = mediaPauseCall();
  webkit_web_view_evaluate_javascript(webKitView(), call.data(), static_cast<gssize>(call.size()),
                                      kMediaPauseWorld, nullptr, cancellable_.get(), scriptDone,
                                      nullptr);
}

void DesktopWebView::focus() {
  gtk_widget_grab_focus(widget());
}

std::optional<std::string> DesktopWebView::url() const {
  // After its process ended the view still stands for the page it was on, although WebKit
  // forgets the address until something is loaded again.
  if (std::optional<std::string> address = optionalText(webkit_web_view_get_uri(webKitView()))) {
    return address;
  }
  return processGuard_.endedPageURL();
}

std::optional<std::string> DesktopWebView::title() const {
  if (std::optional<std::string> title = optionalText(webkit_web_view_get_title(webKitView()))) {
    return title;
  }
  if (hasTitleElement_) {
    return std::string();
  }
  return processGuard_.endedPageTitle();
}

void DesktopWebView::askForTitleElement() {
  if (const gchar* title = webkit_web_view_get_title(webKitView()); title && *title) {
    return;
  }
  // Asked without waiting: the answer is there long before anyone could ask for the title,
  // and until it comes the page counts as having no title, as WebKit says.
  auto* query = new TitleElementQuery{lifetime_, this, documentCount_};
  webkit_web_view_evaluate_javascript(webKitView(), kTitleElementQuery, -1, nullptr, nullptr,
                                      cancellable_.get(), onTitleElementAnswered, query);
}

void DesktopWebView::onTitleElementAnswered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TitleElementQuery> query(static_cast<TitleElementQuery*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error || !value) {
    // A view that is gone, or a page that went before answering: nothing to keep.
    if (error) {
      g_error_free(error);
    }
    return;
  }
  const bool found = jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  g_object_unref(value);
  if (!query->view.expired() && query->self->documentCount_ == query->document) {
    query->self->hasTitleElement_ = found;
  }
}

void DesktopWebView::onTitleChanged(GObject*, GParamSpec*, gpointer data) {
  // A script may take the title away or empty it; the page is asked again then.
  static_cast<DesktopWebView*>(data)->askForTitleElement();
}

bool DesktopWebView::isLoading() const {
  return webkit_web_view_is_loading(webKitView());
}

bool DesktopWebView::canGoBack() const {
  return webkit_web_view_can_go_back(webKitView());
}

bool DesktopWebView::canGoForward() const {
  return webkit_web_view_can_go_forward(webKitView());
}

std::unique_ptr<platform::Observation> DesktopWebView::observe(const char* signal,
                                                               std::function<void()> changed) {
  auto* observer = new Observer{lifetime_, std::move(changed)};
  WebKitWebView* view = webKitView();
  const gulong handler = g_signal_connect_data(view, signal, G_CALLBACK(runChanged), observer,
                                               deleteObserver, GConnectFlags{});
  return std::make_unique<SignalObservation>(SignalConnection(view, handler));
}

std::unique_ptr<platform::Observation> DesktopWebView::observeURL(std::function<void()> changed) {
  return observe("notify::uri", std::move(changed));
}

std::unique_ptr<platform::Observation> DesktopWebView::observeLoading(
    std::function<void()> changed) {
  return observe("notify::is-loading", std::move(changed));
}

std::unique_ptr<platform::Observation> DesktopWebView::observeTitle(std::function<void()> changed) {
  return observe("notify::title", std::move(changed));
}

void DesktopWebView::setNavigationFinishedHandler(std::function<void()> handler) {
  navigationFinished_ = std::move(handler);
}

void DesktopWebView::setNewWindowHandler(
    std::function<std::shared_ptr<platform::WebView>(const platform::NewWindowRequest&)> handler) {
  newWindow_ = std::move(handler);
}

void DesktopWebView::setReadyToShowHandler(std::function<void()> handler) {
  readyToShow_ = std::move(handler);
}

void DesktopWebView::setCloseHandler(std::function<void()> handler) {
  close_ = std::move(handler);
}

void DesktopWebView::setPermissionRequestHandler(
    std::function<void(std::shared_ptr<platform::PermissionRequest>)> handler) {
  permissionRequest_ = std::move(handler);
}

void DesktopWebView::setNotificationHandler(
    std::function<void(std::shared_ptr<platform::PageNotification>)> handler) {
  notification_ = std::move(handler);
}

gboolean DesktopWebView::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                             gpointer data) {
  auto* self = static_cast<DesktopWebView*>(data);
  std::vector<PermissionKind> kinds = DesktopPermissionRequest::kindsOf(request);
  if (kinds.empty() || !self->permissionRequest_) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  // The handler answers when the user has; the request refuses itself if it never does.
  platform::callHandler(self->permissionRequest_,
                        std::make_shared<DesktopPermissionRequest>(request, std::move(kinds)));
  return TRUE;
}

gboolean DesktopWebView::onShowNotification(WebKitWebView*, WebKitNotification* notification,
                                            gpointer data) {
  auto* self = static_cast<DesktopWebView*>(data);
  // Handled either way: WebKit's own way of showing it knows nothing of where the page lives.
  platform::callHandler(self->notification_,
                        std::make_shared<DesktopPageNotification>(notification));
  return TRUE;
}

void DesktopWebView::startLoadTimeout(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) {
    return;
  }
  const double milliseconds = std::min(seconds * 1000.0, static_cast<double>(G_MAXUINT));
  loadTimeout_.startTimeout(static_cast<guint>(std::lround(milliseconds)), onLoadTimeout, this);
}

void DesktopWebView::cancelLoadTimeout() {
  loadTimeout_.reset();
}

gboolean DesktopWebView::onLoadTimeout(gpointer data) {
  auto* self = static_cast<DesktopWebView*>(data);
  self->loadTimeout_.forget();
  self->awaitingLoadStart_ = false;
  if (webkit_web_view_is_loading(self->webKitView())) {
    webkit_web_view_stop_loading(self->webKitView());
  }
  return G_SOURCE_REMOVE;
}

void DesktopWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<DesktopWebView*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->loadFailed_ = false;
      if (self->awaitingLoadStart_) {
        self->awaitingLoadStart_ = false;
      } else {
        // A load the page or the history started: the time-out of an earlier load() is no
        // longer about what is loading.
        self->cancelLoadTimeout();
      }
      break;
    case WEBKIT_LOAD_FINISHED:
      // The whole document is there now, its head included.
      self->askForTitleElement();
      if (self->awaitingLoadStart_) {
        // The end of the load that load() just replaced.
        break;
      }
      self->cancelLoadTimeout();
      // A failed load also ends with "finished"; only one that succeeded counts as a
      // finished navigation.
      if (!self->loadFailed_) {
        platform::callHandler(self->navigationFinished_);
      }
      break;
    case WEBKIT_LOAD_COMMITTED:
      // Another document: what was found about the one before is not about this one.
      ++self->documentCount_;
      self->hasTitleElement_ = false;
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean DesktopWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                      gpointer data) {
  auto* self = static_cast<DesktopWebView*>(data);
  if (!self->awaitingLoadStart_) {
    self->loadFailed_ = true;
  }
  // WebKit goes on to show its own error page, which tells the user why in place of the page.
  return FALSE;
}

GtkWidget* DesktopWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<DesktopWebView*>(data);
  std::optional<Target> target = std::exchange(self->newWindowTarget_, std::nullopt);
  if (!self->newWindow_) {
    return nullptr;
  }
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // WebKit resolves a target that names an existing frame by itself and asks for a new view
  // only when no frame of that name exists (a "_blank" link, window.open with a new name), so
  // a request that reaches us never has a frame to load into.
  platform::NewWindowRequest handed;
  handed.url = uri ? uri : "";
  if (request) {
    handed.request = std::make_shared<DesktopPageRequest>(request);
  }
  handed.userGesture = webkit_navigation_action_is_user_gesture(action);
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER) {
    // A script's window.open: what it asked for came from the page just before.
    if (self->windowOpens_) {
      if (std::optional<WindowOpenCalls::Call> call = self->windowOpens_->take(handed.url)) {
        handed.targetName = call->target == "_blank" ? "" : call->target;
        handed.features = platform::parseWindowFeatures(call->features);
      }
    }
  } else if (target && target->url == handed.url) {
    // A link or a form: WebKit named its target when it asked whether to open it.
    handed.targetName = target->name == "_blank" ? "" : target->name;
  }
  // The handler may load the page into this very view, and even replace itself meanwhile.
  const auto handler = self->newWindow_;
  const std::shared_ptr<platform::WebView> answer = handler(handed);
  auto* view = dynamic_cast<DesktopWebView*>(answer.get());
  // The view that the page's window lives in; its owner keeps it (WebKit takes no reference
  // of its own). No view: the page gets no window back.
  return view ? GTK_WIDGET(view->webKitView()) : nullptr;
}

gboolean DesktopWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const gchar* name = webkit_navigation_action_get_frame_name(action);
    static_cast<DesktopWebView*>(data)->newWindowTarget_ = Target{uri ? uri : "", name ? name : ""};
  }
  // Only noted: the decision is WebKit's as before.
  return FALSE;
}

void DesktopWebView::onReadyToShow(WebKitWebView*, gpointer data) {
  platform::callHandler(static_cast<DesktopWebView*>(data)->readyToShow_);
}

void DesktopWebView::onClose(WebKitWebView*, gpointer data) {
  platform::callHandler(static_cast<DesktopWebView*>(data)->close_);
}

}  // namespace wrenlight::gtk
