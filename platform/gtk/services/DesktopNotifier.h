#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "model/LogSink.h"
#include "platform/Notifications.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// Shows desktop notifications through the freedesktop notification service on the session
// bus. (The program is a registered GApplication, for its one running copy, but GNotification
// would hand notifications to GNOME Shell's own service there, which takes them only from a
// program whose desktop entry is installed under its id: a program run from its build folder
// would show none.) Nothing waits for the service: where none runs, or it fails, a line in
// the log says so and nothing else happens.
class DesktopNotifier : public platform::Notifications {
 public:
  explicit DesktopNotifier(LogSink& log);
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void show(const std::string& summary, const std::string& body) override;

 private:
  // What a call in flight needs, whether or not the notifier is still there.
  struct Pending;

  static void onBus(GObject* source, GAsyncResult* result, gpointer pending);
  static void onNotified(GObject* source, GAsyncResult* result, gpointer pending);

  LogSink& log_;
  // Cancelled when the notifier goes, so that late answers find nothing to do.
  GObjectPtr<GCancellable> cancellable_;
};

}  // namespace wrenlight::gtk
