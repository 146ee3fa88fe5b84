#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// One org.kde.StatusNotifierItem object on the session bus: its properties, the signals
// that tell hosts they changed, and the clicks hosts send. It knows nothing of menus beyond
// the object path of the one exported for it.
class StatusNotifierItem {
 public:
  struct Handlers {
    std::function<void(int x, int y)> activate;
    std::function<void(int x, int y)> secondaryActivate;
    std::function<void(int x, int y)> contextMenu;
    // Someone read the item's Id, as every host does (alone or with all the properties)
    // when it takes the item in.
    std::function<void()> idRead;
  };

  // Exports the object at `objectPath` on `connection` at once.
  StatusNotifierItem(GDBusConnection* connection, std::string objectPath, std::string id,
                     Handlers handlers);
  // Unexports the item; hosts learn that it is gone when its connection closes.
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  const std::string& objectPath() const { return objectPath_; }
  bool isExported() const { return registrationId_ != 0; }

  void setTitle(const std::string& title);
  void setToolTip(const std::string& title, const std::string& description);
  // A theme icon name, or "" and pictures: `pixmaps` is an a(iiay) value (floating or
  // not), null for none. Hosts prefer the name when there is one.
  void setIcon(const std::string& iconName, GVariant* pixmaps);
  void setIconThemePath(const std::string& path);
  void setItemIsMenu(bool itemIsMenu);
  void setMenuPath(const std::string& menuPath);

  // Asks the watcher on the bus to show the item; `done` runs with the outcome unless this
  // object goes first. A new request supersedes one still under way.
  void registerWithWatcher(std::function<void(bool registered, const std::string& error)> done);

 private:
  struct PendingRegistration {
    GObjectPtr<GCancellable> cancellable;
    StatusNotifierItem* item;
  };

  static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* objectPath,
                           const gchar* interfaceName, const gchar* methodName,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection*, const gchar* sender, const gchar* objectPath,
                                 const gchar* interfaceName, const gchar* propertyName,
                                 GError** error, gpointer self);
  static void onRegistered(GObject* source, GAsyncResult* result, gpointer data);

  GVariant* property(const std::string& name) const;
  void emit(const char* signal, GVariant* parameters = nullptr);
  // A nudge for properties that have no change signal of their own: hosts read every
  // property again on NewTitle.
  void emitRefresh();

  GDBusConnection* connection_;
  std::string objectPath_;
  std::string id_;
  Handlers handlers_;
  guint registrationId_ = 0;
  GObjectPtr<GCancellable> registering_;
  std::function<void(bool, const std::string&)> registered_;

  std::string title_;
  std::string toolTipTitle_;
  std::string toolTipDescription_;
  std::string iconName_;
  GVariant* iconPixmap_ = nullptr;  // a(iiay), owned
  std::string iconThemePath_;
  bool itemIsMenu_ = false;
  std::string menuPath_ = "/";
};

}  // namespace wrenlight::gtk
