#include "platform/gtk/web/DesktopDownloads.h"

#include <optional>
#include <string>
#include <utility>

#include "model/Translation.h"
#include "platform/Downloads.h"

namespace wrenlight::gtk {

namespace fs = std::filesystem;

struct DesktopDownloads::Session {
  DesktopDownloads* owner = nullptr;
  GObjectPtr<WebKitDownload> download;
  std::string uri;
  // Set while the save dialog is up.
  GObjectPtr<GtkFileChooserNative> chooser;
  SignalConnection response;
  // Set once the user has chosen.
  fs::path destination;
  fs::path temporary;
  // The chosen file existed, so the dialog asked before it was chosen.
  bool replaceConfirmed = false;
  // WebKit has created the temporary file: whatever is at that name now is ours.
  bool created = false;
  bool cancelled = false;
  std::optional<std::string> failure;
  SignalConnection decideDestination;
  SignalConnection createdDestination;
  SignalConnection failedConnection;
  SignalConnection finished;
};

namespace {

// Per web view, on the view itself: the clicks its navigations reported.
constexpr const char* kClicksKey = "wrenlight-download-clicks";

platform::DownloadClicks& clicksOf(WebKitWebView* view) {
  auto* clicks =
      static_cast<platform::DownloadClicks*>(g_object_get_data(G_OBJECT(view), kClicksKey));
  if (!clicks) {
    clicks = new platform::DownloadClicks;
    g_object_set_data_full(G_OBJECT(view), kClicksKey, clicks, [](gpointer data) {
      delete static_cast<platform::DownloadClicks*>(data);
    });
  }
  return *clicks;
}

std::string requestUri(WebKitURIRequest* request) {
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

// The folder the save dialog starts in: the user's download folder, or home where there is
// none.
std::string downloadFolder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder && g_file_test(folder, G_FILE_TEST_IS_DIR) ? folder : g_get_home_dir();
}

std::string randomToken() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string token;
  for (int i = 0; i < 6; ++i) {
    token += kAlphabet[g_random_int_range(0, sizeof kAlphabet - 1)];
  }
  return token;
}

// The window of the page that started the download, if it is in one.
GtkWindow* windowOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) {
    return nullptr;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(toplevel) && gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel)
                                                                     : nullptr;
}

}  // namespace

DesktopDownloads::DesktopDownloads(WebKitWebContext* context, LogSink& log)
    : context_(context), log_(log), notifier_(log) {
  // The clicks are read from every navigation decision of every view, through a hook rather
  // than a handler: a handler of someone else's that decides a navigation first would stop
  // the signal before ours saw it, and its downloads would count as unclicked.
  viewClass_ = g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  decidePolicySignal_ = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  decidePolicyHook_ =
      g_signal_add_emission_hook(decidePolicySignal_, 0, onDecidePolicy, this, nullptr);
  downloadStarted_ = SignalConnection(
      context, g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), this));
}

DesktopDownloads::~DesktopDownloads() {
  g_signal_remove_emission_hook(decidePolicySignal_, decidePolicyHook_);
  g_type_class_unref(viewClass_);
  downloadStarted_.disconnect();
  // Whatever is still under way when the program ends is given up, and its files with it.
  for (const auto& session : sessions_) {
    session->decideDestination.disconnect();
    session->createdDestination.disconnect();
    session->failedConnection.disconnect();
    session->finished.disconnect();
    session->response.disconnect();
    if (session->chooser) {
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(session->chooser.get()));
    }
    webkit_download_cancel(session->download.get());
    removeTemporaryFiles(*session);
    log_.log(LogLevel::Debug, "Download cancelled: " + session->uri);
  }
}

gboolean DesktopDownloads::onDecidePolicy(GSignalInvocationHint*, guint count, const GValue* values,
                                          gpointer data) {
  auto* self = static_cast<DesktopDownloads*>(data);
  if (count < 3) {
    return TRUE;
  }
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
  auto* decision = WEBKIT_POLICY_DECISION(g_value_get_object(&values[1]));
  const auto type = static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&values[2]));
  if (webkit_web_view_get_context(view) != self->context_ ||
      (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
       type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
    return TRUE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  clicksOf(view).noteNavigation(requestUri(webkit_navigation_action_get_request(action)),
                                webkit_navigation_action_is_user_gesture(action),
                                type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
  // Stays hooked.
  return TRUE;
}

void DesktopDownloads::onDownloadStarted(WebKitWebContext*, WebKitDownload* download,
                                         gpointer data) {
  auto* self = static_cast<DesktopDownloads*>(data);
  // Asked now: WebKit updates the request to the download's last redirect later on.
  const std::string uri = requestUri(webkit_download_get_request(download));
  WebKitWebView* view = webkit_download_get_web_view(download);
  const bool clicked = view && clicksOf(view).takeClick(uri);
  const platform::DownloadDecision decision =
      platform::decideDownload({clicked, self->awaitingAnswer()});
  if (decision != platform::DownloadDecision::Ask) {
    self->log_.log(
        LogLevel::Debug,
        "Download refused, " + std::string(platform::refusalReason(decision)) + ": " + uri);
    // Before a destination is set WebKit has written nothing, and now writes nothing.
    webkit_download_cancel(download);
    return;
  }

  auto session = std::make_unique<Session>();
  session->owner = self;
  session->download = GObjectPtr<WebKitDownload>::retain(download);
  session->uri = uri;
  Session* raw = session.get();
  session->decideDestination = SignalConnection(
      download,
      g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), raw));
  session->createdDestination = SignalConnection(
      download,
      g_signal_connect(download, "created-destination", G_CALLBACK(onCreatedDestination), raw));
  session->failedConnection =
      SignalConnection(download, g_signal_connect(download, "failed", G_CALLBACK(onFailed), raw));
  session->finished = SignalConnection(
      download, g_signal_connect(download, "finished", G_CALLBACK(onFinished), raw));
  self->sessions_.push_back(std::move(session));
}

bool DesktopDownloads::awaitingAnswer() const {
  for (const auto& session : sessions_) {
    if (session->destination.empty() && !session->cancelled && !session->failure) {
      return true;
    }
  }
  return false;
}

gboolean DesktopDownloads::onDecideDestination(WebKitDownload*, gchar* suggested, gpointer data) {
  auto* session = static_cast<Session*>(data);
  session->owner->ask(*session, suggested);
  // The answer comes later, from the dialog; WebKit waits for it.
  return TRUE;
}

void DesktopDownloads::ask(Session& session, const char* suggested) {
  // GTK's own button titles, in the desktop's language; a portal's dialog where one runs.
  session.chooser = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(tr("Save Download").c_str(), windowOf(session.download.get()),
                                  GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(session.chooser.get());
  // The dialog asks before an existing file is chosen; nothing else may replace one.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, downloadFolder().c_str());
  gtk_file_chooser_set_current_name(
      chooser, platform::sanitizedDownloadName(suggested ? suggested : "").c_str());
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(session.chooser.get());
  // Modal to the page's window: the page waits for the answer, and a click in the dialog is
  // no click outside the popover.
  gtk_native_dialog_set_modal(dialog, TRUE);
  session.response = SignalConnection(
      dialog, g_signal_connect(dialog, "response", G_CALLBACK(onChooserResponse), &session));
  gtk_native_dialog_show(dialog);
}

void DesktopDownloads::onChooserResponse(GtkNativeDialog*, gint response, gpointer data) {
  auto* session = static_cast<Session*>(data);
  session->owner->answer(*session, response);
}

void DesktopDownloads::answer(Session& session, gint response) {
  std::optional<fs::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (g_autofree gchar* filename =
            gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(session.chooser.get()))) {
      chosen = fs::path(filename);
    }
  }
  session.response.disconnect();
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(session.chooser.get()));
  session.chooser.reset();

  if (!chosen) {
    session.cancelled = true;
    log_.log(LogLevel::Debug, "Download cancelled: " + session.uri);
    webkit_download_cancel(session.download.get());
    return;
  }
  // The dialog asks about a file that exists when the user accepts it; one that exists now
  // is one the user agreed to replace.
  session.replaceConfirmed = fileSystem_.exists(*chosen);
  session.destination = *chosen;
  const std::optional<fs::path> temporary =
      platform::chooseTemporaryDownloadPath(fileSystem_, *chosen, randomToken);
  if (!temporary) {
    session.cancelled = true;
    failed(session, "no free temporary name in " + chosen->parent_path().string());
    webkit_download_cancel(session.download.get());
    return;
  }
  session.temporary = *temporary;
  log_.log(LogLevel::Debug, "Downloading " + session.uri + " to " + chosen->string());
  // WebKit only ever creates the fresh temporary file, and may not replace anything: the
  // one replacement is our rename, and only over a file the user agreed to.
  webkit_download_set_allow_overwrite(session.download.get(), FALSE);
  webkit_download_set_destination(session.download.get(), temporary->c_str());
}

void DesktopDownloads::onCreatedDestination(WebKitDownload*, gchar*, gpointer data) {
  static_cast<Session*>(data)->created = true;
}

void DesktopDownloads::onFailed(WebKitDownload*, GError* error, gpointer data) {
  auto* session = static_cast<Session*>(data);
  session->failure = error ? error->message : "unknown error";
}

void DesktopDownloads::onFinished(WebKitDownload*, gpointer data) {
  auto* session = static_cast<Session*>(data);
  session->owner->finish(*session);
}

void DesktopDownloads::finish(Session& session) {
  if (session.chooser) {
    // It failed while the user was still choosing.
    session.response.disconnect();
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(session.chooser.get()));
    session.chooser.reset();
  }
  if (session.failure) {
    removeTemporaryFiles(session);
    if (!session.cancelled) {
      failed(session, *session.failure);
    }
  } else if (const Result<void> finished = platform::finishDownload(
                 fileSystem_, session.temporary, session.destination, session.replaceConfirmed);
             !finished.ok()) {
    failed(session, finished.error().description);
  } else {
    log_.log(LogLevel::Debug, "Download finished: " + session.destination.string());
    notifier_.show(tr("Download finished"), session.destination.string());
  }
  end(session);
}

void DesktopDownloads::failed(const Session& session, const std::string& reason) {
  const std::string what = session.destination.empty() ? session.uri : session.destination.string();
  log_.log(LogLevel::Debug, "Download failed: " + what + ": " + reason);
  notifier_.show(tr("Download failed"), what + ": " + reason);
}

void DesktopDownloads::removeTemporaryFiles(const Session& session) {
  if (!session.created) {
    // Nothing was written; a file at that name now is not ours.
    return;
  }
  (void)fileSystem_.remove(session.temporary);
  // WebKit writes the bytes to a working file of its own beside the destination it was
  // given and removes it on failure itself; should it not have, it goes too.
  (void)fileSystem_.remove(session.temporary.string() + ".wkdownload");
}

void DesktopDownloads::end(Session& session) {
  sessions_.remove_if([&session](const auto& entry) { return entry.get() == &session; });
}

}  // namespace wrenlight::gtk
