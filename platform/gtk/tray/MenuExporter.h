#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Menu.h"

namespace wrenlight::gtk {

class MenuLayout;

// Serves one menu over com.canonical.dbusmenu at its own object path on the tray item's
// connection, where hosts look for it. The whole tree is laid out when the menu is set, and
// every request is answered from it at once: hosts that ask whether a menu needs updating
// before they show it are always told no.
//
// Served here rather than through libdbusmenu, whose items keep their children in a list
// that every insertion searches from the start: a menu of many pinned bookmarks took time
// growing with the square of their number to build, and as long again for each request.
class MenuExporter {
 public:
  MenuExporter(GDBusConnection* connection, std::string objectPath);
  ~MenuExporter();
  MenuExporter(const MenuExporter&) = delete;
  MenuExporter& operator=(const MenuExporter&) = delete;

  const std::string& objectPath() const { return objectPath_; }
  bool isExported() const { return registrationId_ != 0; }

  // Replaces what the menu shows. The root stays and its children get new numbers, so a
  // click a host sends for an entry of the old menu finds nothing rather than a stranger;
  // hosts are told with one LayoutUpdated signal once the main loop is idle.
  void setMenu(std::shared_ptr<const platform::Menu> menu);
  // Folders hosts search for icons the program ships.
  void setIconThemePath(const std::string& path);
  // Runs when a host is about to show the menu itself (AboutToShow on the root, or its
  // "opened" event), which is most often all a host tells of a click on its icon. The handler
  // may replace the menu; a host that asked beforehand is told to read it again.
  void setOpenedHandler(std::function<void()> handler) { onOpened_ = std::move(handler); }

 private:
  static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar* objectPath,
                           const gchar* interfaceName, const gchar* methodName,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection*, const gchar* sender, const gchar* objectPath,
                                 const gchar* interfaceName, const gchar* propertyName,
                                 GError** error, gpointer self);

  void getLayout(GVariant* parameters, GDBusMethodInvocation* invocation);
  void getGroupProperties(GVariant* parameters, GDBusMethodInvocation* invocation);
  void getProperty(GVariant* parameters, GDBusMethodInvocation* invocation);
  void event(GVariant* parameters, GDBusMethodInvocation* invocation);
  void eventGroup(GVariant* parameters, GDBusMethodInvocation* invocation);
  void aboutToShow(GVariant* parameters, GDBusMethodInvocation* invocation);
  void aboutToShowGroup(GVariant* parameters, GDBusMethodInvocation* invocation);
  // Runs the opened handler; answers whether it replaced the menu by one that looks different.
  bool opened();
  void announceLayout();

  GDBusConnection* connection_;
  std::string objectPath_;
  guint registrationId_ = 0;
  std::uint32_t revision_ = 1;
  // Before the layout: the first layout is made with it.
  std::int32_t nextId_ = 1;
  std::unique_ptr<MenuLayout> layout_;
  guint layoutAnnouncement_ = 0;
  std::string iconThemePath_;
  std::function<void()> onOpened_;
};

}  // namespace wrenlight::gtk
