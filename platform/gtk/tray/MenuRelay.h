#pragma once

#include <gio/gio.h>

#include <string>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// Makes a menu that libdbusmenu serves on GIO's shared session connection answer on another
// connection of this process too, at the same object path: method calls are passed on to
// the shared connection and answered with its reply, and the menu's signals are sent out
// again. libdbusmenu can serve on the shared connection only, while each tray item needs a
// connection of its own (see TrayIcon), and hosts look for an item's menu on the item's
// connection.
class MenuRelay {
 public:
  MenuRelay(GDBusConnection* itemConnection, GDBusConnection* menuConnection,
            std::string objectPath);
  ~MenuRelay();
  MenuRelay(const MenuRelay&) = delete;
  MenuRelay& operator=(const MenuRelay&) = delete;

 private:
  static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* objectPath,
                           const gchar* interfaceName, const gchar* methodName,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static void onReply(GObject* source, GAsyncResult* result, gpointer invocation);
  static void onSignal(GDBusConnection*, const gchar* sender, const gchar* objectPath,
                       const gchar* interfaceName, const gchar* signalName, GVariant* parameters,
                       gpointer self);

  GDBusConnection* itemConnection_;
  GDBusConnection* menuConnection_;
  std::string objectPath_;
  guint registrationId_ = 0;
  guint subscriptionId_ = 0;
  GObjectPtr<GCancellable> pending_;
};

}  // namespace wrenlight::gtk
