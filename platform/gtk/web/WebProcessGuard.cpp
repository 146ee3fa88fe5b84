#include "platform/gtk/web/WebProcessGuard.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/StoppedPage.h"
#include "platform/gtk/services/DesktopLogSink.h"

namespace wrenlight::gtk {
namespace {

using platform::PageRecovery;
using platform::WebProcessEnd;
using platform::WebProcessWatch;

// The question a hidden page is asked: whether it could carry out an editing command by a name
// no command has. The page's main thread answers it (so a page that spins never does), and
// answering runs nothing of the page: no script, no event. A script would do too, but WebKit
// runs every script the browser evaluates as if the user had clicked, and a page must not
// count as used because it was asked whether it still runs.
constexpr char kProbeCommand[] = "WrenlightResponsivenessProbe";

double secondsNow() {
  return static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC;
}

// What the answer to one question carries back.
struct ProbeTicket {
  std::weak_ptr<int> guard;
  WebProcessGuard* self;
  std::uint64_t id;
};

WebProcessEnd endFor(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return WebProcessEnd::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      // Nothing but this guard ends a process through the API.
      return WebProcessEnd::Unresponsive;
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
  }
  return WebProcessEnd::Crashed;
}

const char* describe(WebProcessEnd end) {
  switch (end) {
    case WebProcessEnd::Unresponsive:
      return "it stopped responding while hidden";
    case WebProcessEnd::MemoryLimit:
      return "it exceeded its memory limit";
    case WebProcessEnd::Crashed:
      return "it crashed";
  }
  return "";
}

}  // namespace

WebProcessGuard::WebProcessGuard(WebKitWebView* view)
    : view_(view), cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  GtkWidget* widget = GTK_WIDGET(view);
  map_ = SignalConnection(view, g_signal_connect(widget, "map", G_CALLBACK(onMapChanged), this));
  unmap_ =
      SignalConnection(view, g_signal_connect(widget, "unmap", G_CALLBACK(onMapChanged), this));
  hierarchy_ = SignalConnection(
      view, g_signal_connect(widget, "hierarchy-changed", G_CALLBACK(onHierarchyChanged), this));
  responsive_ = SignalConnection(view, g_signal_connect(view, "notify::is-web-process-responsive",
                                                        G_CALLBACK(onResponsiveChanged), this));
  uri_ = SignalConnection(
      view, g_signal_connect(view, "notify::uri", G_CALLBACK(onAddressChanged), this));
  title_ = SignalConnection(
      view, g_signal_connect(view, "notify::title", G_CALLBACK(onAddressChanged), this));
  loadChanged_ = SignalConnection(
      view, g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this));
  terminated_ = SignalConnection(
      view, g_signal_connect(view, "web-process-terminated", G_CALLBACK(onTerminated), this));
  scriptDialog_ = SignalConnection(
      view, g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this));
  watch_.viewHidden(secondsNow());
  onHierarchyChanged(widget, nullptr, this);
}

WebProcessGuard::~WebProcessGuard() {
  lifetime_.reset();
  g_cancellable_cancel(cancellable_.get());
}

void WebProcessGuard::loadRequested() {
  watch_.loadRequested();
  // What the user asked for replaces a recovery still waiting for its turn.
  recovery_ = PageRecovery::None;
}

std::optional<std::string> WebProcessGuard::endedPageURL() const {
  if (!ended_ || pageURL_.empty()) {
    return std::nullopt;
  }
  return pageURL_;
}

std::optional<std::string> WebProcessGuard::endedPageTitle() const {
  if (!ended_ || pageTitle_.empty()) {
    return std::nullopt;
  }
  return pageTitle_;
}

// ---- on screen or not ----

bool WebProcessGuard::isOnScreen() const {
  GtkWidget* widget = GTK_WIDGET(view_);
  if (!gtk_widget_get_mapped(widget)) {
    return false;
  }
  // A minimised window may keep its widgets mapped, but nobody sees the page in it; WebKit
  // counts it as hidden as well.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_is_toplevel(toplevel) ? gtk_widget_get_window(toplevel) : nullptr;
  return !window || !(gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED);
}

void WebProcessGuard::updateShown() {
  const bool shown = isOnScreen();
  if (shown == watch_.isShown()) {
    return;
  }
  if (shown) {
    const std::optional<WebProcessEnd> reason = watch_.pendingEnd();
    const PageRecovery recovery = watch_.viewShown();
    if (recovery != PageRecovery::None && reason) {
      recoverLater(recovery, *reason);
    }
  } else {
    watch_.viewHidden(secondsNow());
  }
  act();
}

void WebProcessGuard::onMapChanged(GtkWidget*, gpointer data) {
  static_cast<WebProcessGuard*>(data)->updateShown();
}

void WebProcessGuard::onHierarchyChanged(GtkWidget* widget, GtkWidget*, gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  self->windowState_ =
      gtk_widget_is_toplevel(toplevel)
          ? SignalConnection(toplevel, g_signal_connect(toplevel, "window-state-event",
                                                        G_CALLBACK(onWindowState), self))
          : SignalConnection();
  self->updateShown();
}

gboolean WebProcessGuard::onWindowState(GtkWidget*, GdkEventWindowState*, gpointer data) {
  static_cast<WebProcessGuard*>(data)->updateShown();
  return FALSE;
}

// ---- what the engine and the page report ----

void WebProcessGuard::onResponsiveChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  self->watch_.engineReportedResponsive(webkit_web_view_get_is_web_process_responsive(self->view_),
                                        secondsNow());
  self->act();
}

void WebProcessGuard::onAddressChanged(GObject*, GParamSpec*, gpointer data) {
  static_cast<WebProcessGuard*>(data)->rememberPage();
}

void WebProcessGuard::rememberPage() {
  // WebKit empties both when the process ends; the page they named is what is kept.
  if (const gchar* uri = webkit_web_view_get_uri(view_); uri && *uri) {
    pageURL_ = uri;
  }
  if (const gchar* title = webkit_web_view_get_title(view_); title && *title) {
    pageTitle_ = title;
  }
}

void WebProcessGuard::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_COMMITTED) {
    return;
  }
  if (event == WEBKIT_LOAD_STARTED) {
    // A new page: its title comes with it, not from the one before the ending.
    self->pageTitle_.clear();
  }
  self->ended_ = false;
  self->watch_.pageChanged(secondsNow());
  self->act();
}

gboolean WebProcessGuard::onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  self->watch_.dialogOpened();
  self->act();
  // WebKit shows the dialog itself.
  return FALSE;
}

void WebProcessGuard::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  const WebProcessEnd end = endFor(reason);
  self->ended_ = true;
  logDebug("The web process of " +
           (self->pageURL_.empty() ? std::string("a page") : self->pageURL_) +
           " ended: " + describe(end));
  const PageRecovery recovery = self->watch_.processEnded(end);
  if (recovery != PageRecovery::None) {
    self->recoverLater(recovery, end);
  }
  self->act();
}

// ---- what the watch asks ----

void WebProcessGuard::act() {
  const double now = secondsNow();
  for (WebProcessWatch::Step step = watch_.step(now); step != WebProcessWatch::Step::None;
       step = watch_.step(now)) {
    if (step == WebProcessWatch::Step::Probe) {
      probe(*watch_.outstandingProbe());
    } else {
      endProcess();
      // Ending reports back at once through "web-process-terminated"; a process that could not
      // be ended is left for the next deadline rather than asked again in a loop.
      break;
    }
  }
  reschedule();
}

void WebProcessGuard::reschedule() {
  deadline_.reset();
  const std::optional<double> deadline = watch_.nextDeadline();
  if (!deadline) {
    return;
  }
  const double wait = std::max(0.0, *deadline - secondsNow());
  // Rounded up, so that the watch finds its deadline passed when the timer fires.
  deadline_.startTimeout(static_cast<guint>(std::ceil(wait * 1000.0)), onDeadline, this);
}

gboolean WebProcessGuard::onDeadline(gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  self->deadline_.forget();
  self->act();
  return G_SOURCE_REMOVE;
}

void WebProcessGuard::probe(std::uint64_t id) {
  auto* ticket = new ProbeTicket{lifetime_, this, id};
  webkit_web_view_can_execute_editing_command(view_, kProbeCommand, cancellable_.get(), probeDone,
                                              ticket);
}

void WebProcessGuard::probeDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ProbeTicket> ticket(static_cast<ProbeTicket*>(data));
  GError* error = nullptr;
  // The answer itself (no, there is no such command) does not matter, only that one came; an
  // error other than the cancellation also comes from a process that runs.
  webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, &error);
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) {
    g_error_free(error);
  }
  if (cancelled || ticket->guard.expired()) {
    return;
  }
  ticket->self->watch_.probeAnswered(ticket->id, secondsNow());
  ticket->self->act();
}

void WebProcessGuard::endProcess() {
  rememberPage();
  webkit_web_view_terminate_web_process(view_);
}

// ---- coming back ----

void WebProcessGuard::recoverLater(PageRecovery recovery, WebProcessEnd reason) {
  // Not from inside WebKit's own signal or GTK's mapping of the view: on the next pass of the
  // main loop.
  recovery_ = recovery;
  recoveryReason_ = reason;
  if (!recoverSource_) {
    recoverSource_.startIdle(onRecover, this);
  }
}

gboolean WebProcessGuard::onRecover(gpointer data) {
  auto* self = static_cast<WebProcessGuard*>(data);
  self->recoverSource_.forget();
  const PageRecovery recovery = std::exchange(self->recovery_, PageRecovery::None);
  if (recovery == PageRecovery::Reload) {
    // WebKit starts a new process and loads the page of the current history entry again.
    webkit_web_view_reload(self->view_);
  } else if (recovery == PageRecovery::ShowMessage) {
    const std::string page = platform::stoppedPageHTML(self->recoveryReason_);
    // In place of the page's address, as WebKit's error pages do: the address field keeps
    // showing it, and reloading loads the page itself.
    const std::string address = self->pageURL_.empty() ? "about:blank" : self->pageURL_;
    webkit_web_view_load_alternate_html(self->view_, page.c_str(), address.c_str(), nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace wrenlight::gtk
