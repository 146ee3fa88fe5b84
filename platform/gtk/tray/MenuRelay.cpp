/*
 * Repeats one menu's D-Bus traffic between two connections of this process: method calls go from
 * the item's connection to the menu's, and signals go the other way. The constructor sets up both
 * directions. A call then runs through onMethodCall, which starts an asynchronous call carrying
 * the invocation, and ends in onReply, which answers that invocation. The destructor cancels calls
 * still under way, so onReply may run after the relay is gone and works from the invocation alone.
 */
#include "platform/gtk/tray/MenuRelay.h"

namespace wrenlight::gtk {
namespace {

// com.canonical.dbusmenu as libdbusmenu-glib serves it; calls are checked against it here
// before they are passed on.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property type="u" name="Version" access="read"/>
    <property type="s" name="TextDirection" access="read"/>
    <property type="s" name="Status" access="read"/>
    <property type="as" name="IconThemePath" access="read"/>
  </interface>
</node>)xml";

// The result belongs to the node, which is never released, so callers use it without taking or
// dropping a reference.
GDBusInterfaceInfo* interfaceInfo() {
  // Parsed once and kept for the life of the process, like GIO's own interface tables.
  static GDBusNodeInfo* const node = [] {
    GError* error = nullptr;
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, &error);
    g_assert_no_error(error);
    return info;
  }();
  return g_dbus_node_info_lookup_interface(node, "com.canonical.dbusmenu");
}

}  // namespace

// Both connections are kept as plain pointers without a reference, so they must outlive the relay:
// the destructor still uses them. GIO holds this object's address as callback data from here on.
MenuRelay::MenuRelay(GDBusConnection* itemConnection, GDBusConnection* menuConnection,
                     std::string objectPath)
    : itemConnection_(itemConnection),
      menuConnection_(menuConnection),
      objectPath_(std::move(objectPath)),
      pending_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  // No get_property: property reads reach onMethodCall as org.freedesktop.DBus.Properties
  // calls, so they can be passed on without waiting for the answer here.
  static const GDBusInterfaceVTable vtable = {onMethodCall, nullptr, nullptr, {}};
  GError* error = nullptr;
  registrationId_ = g_dbus_connection_register_object(
      itemConnection_, objectPath_.c_str(), interfaceInfo(), &vtable, this, nullptr, &error);
  // An id of 0 means failure, for example because the path already has this interface on the
  // connection. The relay then still exists and repeats signals, but answers no calls.
  if (registrationId_ == 0) {
    g_warning("Cannot relay the tray menu at %s: %s", objectPath_.c_str(), error->message);
    g_error_free(error);
  }
  // The bus hands a connection the signals it sends itself when it asked for them.
  subscriptionId_ = g_dbus_connection_signal_subscribe(
      menuConnection_, g_dbus_connection_get_unique_name(menuConnection_), nullptr, nullptr,
      objectPath_.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, this, nullptr);
}

MenuRelay::~MenuRelay() {
  // Cancelling does not end the calls on the spot: each still finishes through onReply, with a
  // cancelled error, and releases its invocation there.
  g_cancellable_cancel(pending_.get());
  // From here on the two callbacks that are given this object as their data are detached, before
  // the members they read are destroyed.
  g_dbus_connection_signal_unsubscribe(menuConnection_, subscriptionId_);
  if (registrationId_ != 0) {
    g_dbus_connection_unregister_object(itemConnection_, registrationId_);
  }
}

// The call is addressed to the menu connection's own bus name, so it comes back to this process as
// an ordinary incoming call. It must stay asynchronous: a blocking call could wait for an answer
// that this very thread has to produce.
void MenuRelay::onMethodCall(GDBusConnection*, const gchar*, const gchar*,
                             const gchar* interfaceName, const gchar* methodName,
                             GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self) {
  auto* relay = static_cast<MenuRelay*>(self);
  // The invocation travels with the call and is answered when the reply comes; a relay
  // that goes first cancels the call, and the invocation is then dropped unanswered.
  g_dbus_connection_call(
      relay->menuConnection_, g_dbus_connection_get_unique_name(relay->menuConnection_),
      relay->objectPath_.c_str(), interfaceName, methodName, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, relay->pending_.get(), onReply, invocation);
}

// Uses up the invocation exactly once on every path: the functions that return a value or an error
// take over its reference, and the cancelled path drops it by hand.
void MenuRelay::onReply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* invocation = static_cast<GDBusMethodInvocation*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    // The reply goes back as the tuple it came in, whatever its types. The invocation does not
    // take over our reference to it, hence the unref.
    g_dbus_method_invocation_return_value(invocation, reply);
    g_variant_unref(reply);
    return;
  }
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_object_unref(invocation);
  } else if (gchar* name = g_dbus_error_get_remote_error(error)) {
    // The error's name has to be read before this, since it may be found only in the prefix
    // removed here. "GDBus.Error:org.example.Failed: No item" becomes "No item", and the host gets
    // the name separately, as if the menu had answered it directly.
    g_dbus_error_strip_remote_error(error);
    g_dbus_method_invocation_return_dbus_error(invocation, name, error->message);
    g_free(name);
  } else {
    // A failure with no D-Bus name from the other side, such as one raised locally by GIO, is
    // turned into a D-Bus error by GIO.
    g_dbus_method_invocation_return_gerror(invocation, error);
  }
  g_error_free(error);
}

// Sent without a destination, so every subscriber on the bus can get it. The subscription matches
// the menu connection's name as sender, so with two different connections the repeated signal does
// not come back here.
void MenuRelay::onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar* interfaceName,
                         const gchar* signalName, GVariant* parameters, gpointer self) {
  auto* relay = static_cast<MenuRelay*>(self);
  g_dbus_connection_emit_signal(relay->itemConnection_, nullptr, relay->objectPath_.c_str(),
                                interfaceName, signalName, parameters, nullptr);
}

}  // namespace wrenlight::gtk
