#pragma once

#include <gio/gio.h>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The session-bus connections of the tray, and the numbers that keep their object paths
// apart.
//
// Watchers forget a tray item only when the connection that registered it leaves the bus,
// so every item has a connection of its own, closed when the item goes; its menu is served
// on that connection too, where hosts look for it.
class SessionBus {
 public:
  // GIO's shared session-bus connection (not a new reference), or null when there is no
  // session bus; the error is logged once.
  static GDBusConnection* shared();
  // A new connection of its own to the session bus, or an empty pointer (logged).
  static GObjectPtr<GDBusConnection> openPrivate();
  // The interface `name` described by the introspection `xml`, parsed once by its caller and
  // kept for the life of the process, like GIO's own interface tables.
  static GDBusInterfaceInfo* interfaceInfo(const char* xml, const char* name);
  // A number no other tray object of this process has used, for its object paths.
  static unsigned nextObjectNumber();

  SessionBus() = delete;
};

}  // namespace wrenlight::gtk
