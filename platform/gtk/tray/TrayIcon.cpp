#include "platform/gtk/tray/TrayIcon.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/ChoosableParents.h"
#include "platform/MenuLabels.h"
#include "platform/TrayItemId.h"
#include "platform/gtk/Pointer.h"
#include "platform/gtk/ScreenScale.h"
#include "platform/gtk/services/DesktopLogSink.h"
#include "platform/gtk/tray/IconPixmap.h"
#include "platform/gtk/tray/MenuExporter.h"
#include "platform/gtk/tray/PopupMenu.h"
#include "platform/gtk/tray/SessionBus.h"
#include "platform/gtk/tray/StatusNotifierItem.h"
#include "platform/gtk/tray/XEmbedIcon.h"

namespace wrenlight::gtk {
namespace {

bool samePictures(const std::vector<GObjectPtr<GdkPixbuf>>& a,
                  const std::vector<GObjectPtr<GdkPixbuf>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return samePixels(x.get(), y.get()); });
}

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

constexpr const char* kNoTrayMessage =
    "No system tray found: neither a StatusNotifierItem host nor an XEmbed tray is "
    "running; waiting for one";

// Whether the log tells already that no tray shows this process's icons. It is said once,
// for all icons alike, and again only after a tray has shown one of them in between.
bool noTrayLogged = false;

}  // namespace

TrayIcon::TrayIcon(std::string id, std::shared_ptr<WatcherRegistrations> registrations)
    : id_(platform::trayItemId(id)),
      registrations_(std::move(registrations)),
      popup_(std::make_unique<PopupMenu>()) {
  connection_ = SessionBus::openPrivate();
  if (!connection_) {
    showXEmbed();
    return;
  }
  GDBusConnection* bus = connection_.get();
  const std::string number = std::to_string(SessionBus::nextObjectNumber());
  // The menu is served on the item's own connection, where hosts look for it.
  exporter_ = std::make_unique<MenuExporter>(bus, "/org/wrenlight/Menu/" + number);
  // A host that shows the menu itself (any click on a menu-only item, a right click on most
  // hosts) calls none of the item's methods, so what a later choice in that menu opens would
  // have nothing to hang from. The click that opened the menu was on the icon, and the
  // pointer is still there.
  exporter_->setOpenedHandler([this] {
    lastClickPoint_ = pointerPosition();
    if (auto run = onMenuOpening_) {
      run();
    }
  });
  StatusNotifierItem::Handlers handlers;
  handlers.activate = [this](int x, int y) {
    const platform::Point point = hostPoint(x, y);
    lastClickPoint_ = point;
    activated(point, true);
  };
  handlers.secondaryActivate = [this](int x, int y) {
    const platform::Point point = hostPoint(x, y);
    lastClickPoint_ = point;
    secondaryActivated(point);
  };
  handlers.contextMenu = [this](int x, int y) {
    const platform::Point point = hostPoint(x, y);
    lastClickPoint_ = point;
    contextMenuRequested(point, true);
  };
  handlers.idRead = [this] { registrations_->readByHost(*this); };
  item_ = std::make_unique<StatusNotifierItem>(bus, "/org/wrenlight/StatusNotifierItem/" + number,
                                               id_, std::move(handlers));
  item_->setMenuPath(exporter_->objectPath());
  // Told at once whether a watcher is there, and again whenever one comes or goes.
  watcherWatch_ =
      g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                     onWatcherAppeared, onWatcherVanished, this, nullptr);
}

TrayIcon::~TrayIcon() {
  if (watcherWatch_ != 0) {
    g_bus_unwatch_name(watcherWatch_);
  }
  registrations_->leave(*this);
  item_.reset();
  exporter_.reset();
  xembed_.reset();
  popup_.reset();
  if (connection_) {
    // Leaving the bus is what makes watchers drop the item and tell their hosts. Messages
    // already queued (the last replies) still go out first.
    g_dbus_connection_close(connection_.get(), nullptr, nullptr, nullptr);
  }
}

void TrayIcon::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* tray = static_cast<TrayIcon*>(self);
  tray->registerItem();
}

void TrayIcon::onWatcherVanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* tray = static_cast<TrayIcon*>(self);
  // The watcher took its list with it; the next one is told again when it comes.
  tray->showXEmbed();
}

void TrayIcon::registerItem() {
  if (!item_ || !item_->isExported()) {
    showXEmbed();
    return;
  }
  if (registrations_->holdsTurn(*this)) {
    // A new watcher while this item's turn is on: ask the new one at once.
    sendRegistration();
    return;
  }
  registrations_->ask(*this);
}

void TrayIcon::takeRegistrationTurn() {
  sendRegistration();
}

void TrayIcon::sendRegistration() {
  item_->registerWithWatcher([this](bool registered, const std::string& error) {
    if (registered) {
      hideXEmbed();
      setBackend(Backend::StatusNotifier);
      registrations_->registered(*this);
      return;
    }
    logDebug("The tray did not take the item " + id_ + ": " + error);
    showXEmbed();
    registrations_->finishTurn(*this);
  });
}

void TrayIcon::showXEmbed() {
  if (!xembed_) {
    XEmbedIcon::Handlers handlers;
    handlers.activate = [this] {
      const platform::Point point = xembedPoint();
      lastClickPoint_ = point;
      activated(point, false);
    };
    handlers.secondaryActivate = [this] {
      const platform::Point point = xembedPoint();
      lastClickPoint_ = point;
      secondaryActivated(point);
    };
    handlers.contextMenu = [this] {
      const platform::Point point = xembedPoint();
      lastClickPoint_ = point;
      contextMenuRequested(point, false);
    };
    handlers.embeddedChanged = [this] { noteWhetherShown(); };
    xembed_ = std::make_unique<XEmbedIcon>(id_, std::move(handlers));
    xembed_->setTitle(title_);
    xembed_->setToolTip(toolTip_.empty() ? title_ : toolTip_);
    applyIconToXEmbed();
  }
  setBackend(Backend::XEmbed);
}

void TrayIcon::hideXEmbed() {
  xembed_.reset();
}

void TrayIcon::noteWhetherShown() {
  if (backend_ == Backend::StatusNotifier || (xembed_ && xembed_->isEmbedded())) {
    noTrayLogged = false;
    return;
  }
  // Until a watcher has answered, or while an XEmbed tray that runs has yet to take the icon
  // in, the icon is on its way rather than lost. Without either, the icon keeps waiting: the
  // watcher's name is watched, and GTK docks the XEmbed icon in a tray that starts later.
  if (backend_ != Backend::XEmbed || noTrayLogged || XEmbedIcon::trayIsRunning()) {
    return;
  }
  noTrayLogged = true;
  logDebug(kNoTrayMessage);
}

void TrayIcon::setBackend(Backend backend) {
  if (backend == backend_) {
    return;
  }
  backend_ = backend;
  noteWhetherShown();
  if (auto tell = onBackendChanged_) {
    tell(backend_);
  }
}

void TrayIcon::applyIconToXEmbed() {
  if (!xembed_) {
    return;
  }
  if (!iconPictures_.empty()) {
    xembed_->setIconPictures(iconPictures_);
  } else if (!iconName_.empty()) {
    xembed_->setIconName(iconName_, iconThemePath_);
  }
}

void TrayIcon::setTitle(std::string title) {
  // Trays show a line of it at most, and hosts read every property again on each change.
  title_ = platform::shownTitle(title);
  if (item_) {
    item_->setTitle(title_);
  }
  if (xembed_) {
    xembed_->setTitle(title_);
    xembed_->setToolTip(toolTip_.empty() ? title_ : toolTip_);
  }
}

void TrayIcon::setToolTip(std::string toolTip) {
  toolTip_ = platform::shownTitle(toolTip);
  if (item_) {
    item_->setToolTip(toolTip_, "");
  }
  if (xembed_) {
    xembed_->setToolTip(toolTip_.empty() ? title_ : toolTip_);
  }
}

void TrayIcon::setIconName(std::string iconName) {
  iconName_ = std::move(iconName);
  iconPictures_.clear();
  if (item_) {
    item_->setIcon(iconName_, nullptr);
  }
  applyIconToXEmbed();
}

void TrayIcon::setIconPixbuf(GdkPixbuf* pixbuf) {
  std::vector<GObjectPtr<GdkPixbuf>> pictures;
  if (pixbuf) {
    pictures.push_back(GObjectPtr<GdkPixbuf>::retain(pixbuf));
  }
  showPictures(std::move(pictures), false);
}

void TrayIcon::setIconPictures(std::vector<GObjectPtr<GdkPixbuf>> pictures) {
  showPictures(std::move(pictures), true);
}

void TrayIcon::showPictures(std::vector<GObjectPtr<GdkPixbuf>> pictures, bool drawnAtEachSize) {
  // Items draw their picture again on every change of what they show, mostly the same one:
  // scaling it for the panel and packing it for the bus are then work for nothing.
  if (iconName_.empty() && samePictures(pictures, iconPictures_)) {
    return;
  }
  iconPictures_ = std::move(pictures);
  iconName_.clear();
  if (item_) {
    std::vector<GdkPixbuf*> shown;
    for (const auto& picture : iconPictures_) {
      shown.push_back(picture.get());
    }
    item_->setIcon("", drawnAtEachSize || shown.empty() ? iconPixmapVariant(shown)
                                                        : iconPixmapVariant(shown.front()));
  }
  applyIconToXEmbed();
}

void TrayIcon::setIconThemePath(std::string path) {
  iconThemePath_ = std::move(path);
  if (item_) {
    item_->setIconThemePath(iconThemePath_);
  }
  if (exporter_) {
    exporter_->setIconThemePath(iconThemePath_);
  }
  applyIconToXEmbed();
}

void TrayIcon::setItemIsMenu(bool itemIsMenu) {
  itemIsMenu_ = itemIsMenu;
  if (item_) {
    item_->setItemIsMenu(itemIsMenu_);
  }
}

void TrayIcon::setMenu(const platform::Menu& menu) {
  // Shaped once, so that the host's menu and our own read alike.
  auto shared = std::make_shared<const platform::Menu>(platform::withChoosableParents(menu));
  if (exporter_) {
    exporter_->setMenu(shared);
  }
  popup_->setMenu(std::move(shared));
}

void TrayIcon::setActivateHandler(std::function<void(platform::Point)> handler) {
  onActivate_ = std::move(handler);
}

void TrayIcon::setSecondaryActivateHandler(std::function<void(platform::Point)> handler) {
  onSecondaryActivate_ = std::move(handler);
}

void TrayIcon::setContextMenuHandler(std::function<void(platform::Point)> handler) {
  onContextMenu_ = std::move(handler);
}

void TrayIcon::setMenuOpeningHandler(std::function<void()> handler) {
  onMenuOpening_ = std::move(handler);
}

void TrayIcon::setBackendChangedHandler(std::function<void(Backend)> handler) {
  onBackendChanged_ = std::move(handler);
  // The first tray may have been chosen already (no session bus at all).
  if (backend_ != Backend::None && onBackendChanged_) {
    auto tell = onBackendChanged_;
    tell(backend_);
  }
}

void TrayIcon::popUpMenu(std::optional<platform::Point> point) {
  popup_->popUp(point);
}

platform::Point TrayIcon::lastClickPoint() const {
  return lastClickPoint_ ? *lastClickPoint_ : pointerPosition();
}

std::optional<platform::Rect> TrayIcon::geometry() const {
  return xembed_ ? xembed_->geometry() : std::nullopt;
}

std::string TrayIcon::objectPath() const {
  return item_ ? item_->objectPath() : "";
}

std::string TrayIcon::menuObjectPath() const {
  return exporter_ ? exporter_->objectPath() : "";
}

void TrayIcon::activated(platform::Point point, bool fromHost) {
  // An XEmbed click is the current GTK event, so its menu opens at the pointer like any
  // other; a host's click comes over the bus and brings its point.
  if (itemIsMenu_) {
    // The host was told the item is only a menu, yet sent a click: open the menu there.
    popUpMenu(fromHost ? std::optional(point) : std::nullopt);
    return;
  }
  if (auto run = onActivate_) {
    run(point);
    return;
  }
  popUpMenu(fromHost ? std::optional(point) : std::nullopt);
}

void TrayIcon::secondaryActivated(platform::Point point) {
  if (auto run = onSecondaryActivate_) {
    run(point);
  }
}

void TrayIcon::contextMenuRequested(platform::Point point, bool fromHost) {
  if (auto run = onContextMenu_) {
    run(point);
    return;
  }
  popUpMenu(fromHost ? std::optional(point) : std::nullopt);
}

platform::Point TrayIcon::hostPoint(int x, int y) const {
  // Hosts that do not know where the click was send 0, 0.
  if (x == 0 && y == 0) {
    return pointerPosition();
  }
  // Hosts tell the screen's pixels; the program's windows are placed in points.
  const double scale = screenScale();
  return {x / scale, y / scale};
}

platform::Point TrayIcon::xembedPoint() const {
  if (auto area = geometry()) {
    return {area->origin.x + area->size.width / 2, area->origin.y + area->size.height};
  }
  return pointerPosition();
}

}  // namespace wrenlight::gtk
