#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Menu.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/WatcherRegistrations.h"

namespace wrenlight::gtk {

class MenuExporter;
class PopupMenu;
class StatusNotifierItem;
class XEmbedIcon;

// One icon in the desktop's tray. It is a StatusNotifierItem, with its menu served over
// dbusmenu, whenever a StatusNotifierWatcher is on the session bus, and an XEmbed tray icon
// while there is none; it follows the watcher as it comes and goes (a panel restarting).
// Each item is on a session-bus connection of its own, which closes when the item goes:
// that is the only way watchers learn that one item of a process is gone.
class TrayIcon : private WatcherRegistrations::Member {
 public:
  enum class Backend { None, StatusNotifier, XEmbed };

  // `id` is the item's stable id; the StatusNotifierItem Id is made of it (see trayItemId).
  // The item registers with the watcher in its turn among the `registrations` of its process.
  TrayIcon(std::string id, std::shared_ptr<WatcherRegistrations> registrations);
  // Removes the item from every tray; no handler runs after this.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  const std::string& id() const override { return id_; }

  // Both are shown cut to a line's length (see shownTitle).
  void setTitle(std::string title);
  void setToolTip(std::string toolTip);
  // A theme icon, usually a symbolic one so that the tray draws it in the panel's colour.
  // Replaces a pixbuf set before.
  void setIconName(std::string iconName);
  // A picture of the program's own; replaces an icon name set before. Null clears it.
  void setIconPixbuf(GdkPixbuf* pixbuf);
  // The same picture drawn anew at each size a tray may show it at, largest first (see
  // iconPixmapScales), so that no tray gets a small picture scaled up; replaces an icon name set
  // before. None clears it.
  void setIconPictures(std::vector<GObjectPtr<GdkPixbuf>> pictures);
  // A folder hosts search for icons the program ships (laid out like an icon theme).
  void setIconThemePath(std::string path);
  // A menu-only item: hosts open the menu on any click rather than activating the item.
  void setItemIsMenu(bool itemIsMenu);
  // An entry with both an action and a submenu is shown as a parent whose submenu starts
  // with an entry that runs the action (see withChoosableParents).
  void setMenu(const platform::Menu& menu);

  // A primary (left) click, with the point the click arrived at. A menu-only item, or one
  // without this handler, opens its menu instead: at the host's point, or at the pointer.
  void setActivateHandler(std::function<void(platform::Point)> handler);
  // A middle click.
  void setSecondaryActivateHandler(std::function<void(platform::Point)> handler);
  // A request for the context menu (most hosts show the exported menu themselves and never
  // ask). Without a handler the menu set above opens, as for a menu-only item.
  void setContextMenuHandler(std::function<void(platform::Point)> handler);
  // A host is about to show the exported menu by itself, most often all it tells of a click
  // on the icon. The handler may set the menu again; the host then reads it before showing it.
  void setMenuOpeningHandler(std::function<void()> handler);
  // Which kind of tray shows the item now; told at once when one was chosen already, and on
  // every change.
  void setBackendChangedHandler(std::function<void(Backend)> handler);

  // Opens the item's menu as a menu of this process, at `point` or else at the pointer.
  void popUpMenu(std::optional<platform::Point> point = std::nullopt);

  Backend backend() const { return backend_; }
  // Where the last click arrived: the point a StatusNotifierItem host passed, or where the
  // pointer was when the host opened the item's menu itself (hosts that show the menu tell
  // of no click), or the middle of the XEmbed icon's bottom edge. Before any click, the
  // pointer. What a popup hanging below the icon is anchored to.
  platform::Point lastClickPoint() const;
  // The XEmbed icon's place on the screen; hosts of StatusNotifierItems never tell it.
  std::optional<platform::Rect> geometry() const;
  // The D-Bus object paths of the item and its menu.
  std::string objectPath() const;
  std::string menuObjectPath() const;

 private:
  static void onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
  static void onWatcherVanished(GDBusConnection*, const gchar*, gpointer self);

  void registerItem();
  // Items ask the watcher in their turn, where the host needs them one at a time (see
  // WatcherRegistrations).
  void takeRegistrationTurn() override;
  void sendRegistration();
  void showXEmbed();
  void hideXEmbed();
  void setBackend(Backend backend);
  // Logs, once, that no tray shows the icon when neither kind of tray runs.
  void noteWhetherShown();
  void applyIconToXEmbed();
  // `drawnAtEachSize`: the pictures are the one picture drawn at each size hosts may want;
  // otherwise there is one, which hosts are given scaled down to the usual panel sizes too.
  void showPictures(std::vector<GObjectPtr<GdkPixbuf>> pictures, bool drawnAtEachSize);

  // Clicks from either tray, with the point they are anchored to.
  void activated(platform::Point point, bool fromHost);
  void secondaryActivated(platform::Point point);
  void contextMenuRequested(platform::Point point, bool fromHost);
  platform::Point hostPoint(int x, int y) const;
  platform::Point xembedPoint() const;

  std::string id_;
  std::shared_ptr<WatcherRegistrations> registrations_;
  std::string title_;
  std::string toolTip_;
  std::string iconName_;
  std::vector<GObjectPtr<GdkPixbuf>> iconPictures_;
  std::string iconThemePath_;
  bool itemIsMenu_ = false;

  std::function<void(platform::Point)> onActivate_;
  std::function<void(platform::Point)> onSecondaryActivate_;
  std::function<void(platform::Point)> onContextMenu_;
  std::function<void(Backend)> onBackendChanged_;
  std::function<void()> onMenuOpening_;

  // The item's own bus connection; see SessionBus.
  GObjectPtr<GDBusConnection> connection_;
  std::unique_ptr<MenuExporter> exporter_;
  std::unique_ptr<PopupMenu> popup_;
  std::unique_ptr<StatusNotifierItem> item_;
  std::unique_ptr<XEmbedIcon> xembed_;
  guint watcherWatch_ = 0;
  Backend backend_ = Backend::None;
  std::optional<platform::Point> lastClickPoint_;
};

}  // namespace wrenlight::gtk
