#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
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
//
// Notifications posted with handlers carry the "default" action, which servers run on a
// click on the notification itself; the service's ActionInvoked and NotificationClosed
// signals reach the handlers of the notification they name.
class DesktopNotifier : public platform::Notifications {
 public:
  explicit DesktopNotifier(LogSink& log);
  ~DesktopNotifier() override;
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  void show(const std::string& summary, const std::string& body) override;
  [[nodiscard]] std::unique_ptr<platform::ShownNotification> post(
      const platform::NotificationContent& content, std::function<void()> clicked,
      std::function<void()> closed) override;

  // One posted notification, shared by its handle and the call under way.
  struct Posted;

 private:
  // What a call in flight needs, whether or not the notifier is still there.
  struct Pending;

  void notify(std::unique_ptr<Pending> pending);
  static void onBus(GObject* source, GAsyncResult* result, gpointer pending);
  static void onNotified(GObject* source, GAsyncResult* result, gpointer pending);
  static void onSignal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                       const gchar* interface, const gchar* signal, GVariant* parameters,
                       gpointer self);
  // Listens to the service's signals on `bus`, once.
  void subscribe(GDBusConnection* bus);
  void delivered(const std::shared_ptr<Posted>& posted, std::uint32_t id);

  LogSink& log_;
  // Cancelled when the notifier goes, so that late answers find nothing to do.
  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  guint actionSubscription_ = 0;
  guint closedSubscription_ = 0;
  // The notifications with handlers the service has given an id to.
  std::map<std::uint32_t, std::weak_ptr<Posted>> posted_;
  // The calls under way hold this weakly, to find the notifier when they end.
  std::shared_ptr<DesktopNotifier*> self_ = std::make_shared<DesktopNotifier*>(this);
};

}  // namespace wrenlight::gtk
