#include "platform/gtk/tray/StatusNotifierItem.h"

#include <cstring>
#include <memory>
#include <utility>

#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/tray/SessionBus.h"
#include "wrenlight/DBusInterfaces.h"

namespace wrenlight::gtk {
namespace {

// Whether two values of one type hold the same bytes. GLib's own equality prints container
// values as text to compare them, which for a pixmap costs milliseconds.
bool sameBytes(GVariant* a, GVariant* b) {
  if (!g_variant_type_equal(g_variant_get_type(a), g_variant_get_type(b))) {
    return false;
  }
  const gsize size = g_variant_get_size(a);
  return size == g_variant_get_size(b) &&
         (size == 0 || std::memcmp(g_variant_get_data(a), g_variant_get_data(b), size) == 0);
}

constexpr const char* kInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

GDBusInterfaceInfo* interfaceInfo() {
  static GDBusInterfaceInfo* const info =
      SessionBus::interfaceInfo(dbus::kStatusNotifierItemInterfaceXml, kInterface);
  return info;
}

GVariant* emptyPixmaps() {
  return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, std::string objectPath,
                                       std::string id, Handlers handlers)
    : connection_(connection),
      objectPath_(std::move(objectPath)),
      id_(std::move(id)),
      handlers_(std::move(handlers)),
      iconPixmap_(g_variant_ref_sink(emptyPixmaps())) {
  static const GDBusInterfaceVTable vtable = {onMethodCall, onGetProperty, nullptr, {}};
  GError* error = nullptr;
  registrationId_ = g_dbus_connection_register_object(
      connection_, objectPath_.c_str(), interfaceInfo(), &vtable, this, nullptr, &error);
  if (registrationId_ == 0) {
    logDebug("Cannot export the tray item " + id_ + " at " + objectPath_ + ": " + error->message);
    g_error_free(error);
  }
}

StatusNotifierItem::~StatusNotifierItem() {
  if (registering_) {
    g_cancellable_cancel(registering_.get());
  }
  if (registrationId_ != 0) {
    g_dbus_connection_unregister_object(connection_, registrationId_);
  }
  g_variant_unref(iconPixmap_);
}

void StatusNotifierItem::emit(const char* signal, GVariant* parameters) {
  g_dbus_connection_emit_signal(connection_, nullptr, objectPath_.c_str(), kInterface, signal,
                                parameters, nullptr);
}

void StatusNotifierItem::emitRefresh() {
  if (isExported()) {
    emit("NewTitle");
  }
}

void StatusNotifierItem::setTitle(const std::string& title) {
  if (title == title_) {
    return;
  }
  title_ = title;
  emit("NewTitle");
}

void StatusNotifierItem::setToolTip(const std::string& title, const std::string& description) {
  if (title == toolTipTitle_ && description == toolTipDescription_) {
    return;
  }
  toolTipTitle_ = title;
  toolTipDescription_ = description;
  emit("NewToolTip");
}

void StatusNotifierItem::setIcon(const std::string& iconName, GVariant* pixmaps) {
  GVariant* next = g_variant_ref_sink(pixmaps ? pixmaps : emptyPixmaps());
  // Callers set the icon again on every change of what they show; a host told of a change
  // reads and redraws everything, so the same picture again tells it nothing.
  if (iconName == iconName_ && sameBytes(next, iconPixmap_)) {
    g_variant_unref(next);
    return;
  }
  iconName_ = iconName;
  g_variant_unref(std::exchange(iconPixmap_, next));
  emit("NewIcon");
}

void StatusNotifierItem::setIconThemePath(const std::string& path) {
  if (path == iconThemePath_) {
    return;
  }
  iconThemePath_ = path;
  emit("NewIcon");
}

void StatusNotifierItem::setItemIsMenu(bool itemIsMenu) {
  if (itemIsMenu == itemIsMenu_) {
    return;
  }
  itemIsMenu_ = itemIsMenu;
  emitRefresh();
}

void StatusNotifierItem::setMenuPath(const std::string& menuPath) {
  const std::string path = menuPath.empty() ? "/" : menuPath;
  if (path == menuPath_) {
    return;
  }
  menuPath_ = path;
  emitRefresh();
}

GVariant* StatusNotifierItem::property(const std::string& name) const {
  if (name == "Category") {
    return g_variant_new_string("ApplicationStatus");
  }
  if (name == "Id") {
    return g_variant_new_string(id_.c_str());
  }
  if (name == "Title") {
    return g_variant_new_string(title_.c_str());
  }
  if (name == "Status") {
    // Our items are always there to be seen; none ever asks for attention or hides itself.
    return g_variant_new_string("Active");
  }
  if (name == "WindowId") {
    return g_variant_new_int32(0);
  }
  if (name == "IconThemePath") {
    return g_variant_new_string(iconThemePath_.c_str());
  }
  if (name == "Menu") {
    return g_variant_new_object_path(menuPath_.c_str());
  }
  if (name == "ItemIsMenu") {
    return g_variant_new_boolean(itemIsMenu_);
  }
  if (name == "IconName") {
    return g_variant_new_string(iconName_.c_str());
  }
  if (name == "IconPixmap") {
    return g_variant_ref(iconPixmap_);
  }
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
    return emptyPixmaps();
  }
  if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (name == "ToolTip") {
    // No picture of its own: hosts show the item's icon beside the text.
    return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(), toolTipTitle_.c_str(),
                         toolTipDescription_.c_str());
  }
  return nullptr;
}

GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* propertyName, GError** error,
                                            gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  GVariant* value = item->property(propertyName);
  if (!value) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", propertyName);
  } else if (g_strcmp0(propertyName, "Id") == 0 && item->handlers_.idRead) {
    item->handlers_.idRead();
  }
  return value;
}

void StatusNotifierItem::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* methodName, GVariant* parameters,
                                      GDBusMethodInvocation* invocation, gpointer self) {
  // Every click is answered at once and with an empty reply: some hosts take an error from
  // Activate to mean "show the menu instead", and a handler may open a menu or window that
  // runs for a while. The handler runs after the reply, and nothing of this object is
  // touched after it, since it may remove the item.
  const Handlers& handlers = static_cast<StatusNotifierItem*>(self)->handlers_;
  const std::string method = methodName;
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (method == "Activate" || method == "SecondaryActivate" || method == "ContextMenu") {
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    const auto& handler = method == "Activate"            ? handlers.activate
                          : method == "SecondaryActivate" ? handlers.secondaryActivate
                                                          : handlers.contextMenu;
    if (handler) {
      auto run = handler;
      run(x, y);
    }
  }
  // Scroll is answered like the others and does nothing: no item of ours reacts to the wheel.
}

void StatusNotifierItem::registerWithWatcher(
    std::function<void(bool registered, const std::string& error)> done) {
  if (registering_) {
    g_cancellable_cancel(registering_.get());
  }
  registering_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  registered_ = std::move(done);
  // The request carries its own cancellable: once that is cancelled (a newer request, or
  // this object gone), the answer is dropped unread, however far it had come.
  auto* request =
      new PendingRegistration{GObjectPtr<GCancellable>::retain(registering_.get()), this};
  // By object path: watchers take the bus name from the message's sender.
  g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, kWatcherName,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", objectPath_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, registering_.get(),
                         onRegistered, request);
}

void StatusNotifierItem::onRegistered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRegistration> request(static_cast<PendingRegistration*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  const bool ok = reply != nullptr;
  const std::string message = error ? error->message : "";
  if (reply) {
    g_variant_unref(reply);
  }
  if (error) {
    g_error_free(error);
  }
  if (g_cancellable_is_cancelled(request->cancellable.get())) {
    return;
  }
  StatusNotifierItem* self = request->item;
  self->registering_.reset();
  auto finished = std::move(self->registered_);
  self->registered_ = nullptr;
  if (finished) {
    finished(ok, message);
  }
}

}  // namespace wrenlight::gtk
