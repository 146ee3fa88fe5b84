/*
 * Hands out session-bus connections, object numbers and parsed interface descriptions. The shared
 * connection is looked up once and its result, even a failed one, is remembered; openPrivate asks
 * for it first and gives up at once without it.
 */
#include "platform/gtk/tray/SessionBus.h"

#include <atomic>
#include <string>

#include "platform/gtk/services/DesktopLogSink.h"

namespace wrenlight::gtk {

GDBusConnection* SessionBus::shared() {
  // GIO keeps the shared connection alive for the life of the process once it exists; this
  // reference only makes sure of that. Asked once: a process without a session bus stays
  // without one.
  static GDBusConnection* const bus = [] {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
      logDebug(std::string("No session bus, so no StatusNotifierItem: ") + error->message);
      g_error_free(error);
    }
    return connection;
  }();
  return bus;
}

GObjectPtr<GDBusConnection> SessionBus::openPrivate() {
  if (!shared()) {
    return {};
  }
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Either step may fail, and both report into the same error, so the message below covers a
  // missing address as well. The message-bus flag makes GIO introduce the connection to the bus,
  // which gives it a unique name.
  GDBusConnection* connection =
      address
          ? g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error)
          : nullptr;
  g_free(address);
  if (!connection) {
    logDebug(std::string("Cannot connect a tray item to the session bus: ") + error->message);
    g_error_free(error);
  }
  return GObjectPtr<GDBusConnection>::adopt(connection);
}

// Returns the value before the increment, so the first caller gets 1 and the next 2, also across
// threads.
unsigned SessionBus::nextObjectNumber() {
  static std::atomic<unsigned> next{1};
  return next.fetch_add(1);
}

// Parses anew on each call, and `name` must be an interface in `xml`.
GDBusInterfaceInfo* SessionBus::interfaceInfo(const char* xml, const char* name) {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, &error);
  g_assert_no_error(error);
  // This reference keeps the interface alive when the node that holds it is released below.
  GDBusInterfaceInfo* info =
      g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(node, name));
  g_dbus_node_info_unref(node);
  return info;
}

}  // namespace wrenlight::gtk
