#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <list>
#include <memory>

#include "model/FileSystem.h"
#include "model/LogSink.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/services/DesktopNotifier.h"

namespace wrenlight::gtk {

// What happens when a page of the web context downloads a file. Left to itself WebKit would
// save it in the download folder at once, without asking and replacing whatever had that
// name. Instead:
// - a download that no click in the page started is refused (platform/Downloads.h decides,
//   from what the view's navigations told about the clicks);
// - one that a click started asks where to go, in the native save dialog, with the page's
//   name for it made safe, in the XDG download folder;
// - it is written under a hidden temporary name beside the chosen file and renamed to it
//   once complete, replacing a file only when the dialog asked and the user agreed;
// - a cancelled or failed one leaves nothing behind;
// - the log and a desktop notification say where a finished one went.
class DesktopDownloads {
 public:
  DesktopDownloads(WebKitWebContext* context, LogSink& log);
  ~DesktopDownloads();
  DesktopDownloads(const DesktopDownloads&) = delete;
  DesktopDownloads& operator=(const DesktopDownloads&) = delete;

 private:
  struct Session;

  static gboolean onDecidePolicy(GSignalInvocationHint* hint, guint count, const GValue* values,
                                 gpointer self);
  static void onDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer session);
  static void onChooserResponse(GtkNativeDialog* dialog, gint response, gpointer session);
  static void onCreatedDestination(WebKitDownload* download, gchar* destination, gpointer session);
  static void onFailed(WebKitDownload* download, GError* error, gpointer session);
  static void onFinished(WebKitDownload* download, gpointer session);

  bool awaitingAnswer() const;
  void ask(Session& session, const char* suggested);
  void answer(Session& session, gint response);
  void finish(Session& session);
  void failed(const Session& session, const std::string& reason);
  // Removes what the download may have written under its temporary name.
  void removeTemporaryFiles(const Session& session);
  void end(Session& session);

  WebKitWebContext* context_;
  LogSink& log_;
  PosixFileSystem fileSystem_;
  DesktopNotifier notifier_;
  // The web view class stays loaded while its signal has our emission hook.
  gpointer viewClass_ = nullptr;
  guint decidePolicySignal_ = 0;
  gulong decidePolicyHook_ = 0;
  SignalConnection downloadStarted_;
  std::list<std::unique_ptr<Session>> sessions_;
};

}  // namespace wrenlight::gtk
