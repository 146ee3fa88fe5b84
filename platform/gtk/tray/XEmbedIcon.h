#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The tray icon of the older XEmbed system tray (GtkStatusIcon), for desktops where no
// StatusNotifierItem host runs. It lives only while it is needed.
class XEmbedIcon {
 public:
  struct Handlers {
    std::function<void()> activate;           // left click
    std::function<void()> secondaryActivate;  // middle click
    std::function<void()> contextMenu;        // right click (or the menu key)
    std::function<void()> embeddedChanged;    // a tray took the icon in, or let it go
  };

  // `name` becomes the icon window's class name, so that trays can tell the icons apart.
  XEmbedIcon(const std::string& name, Handlers handlers);
  ~XEmbedIcon();
  XEmbedIcon(const XEmbedIcon&) = delete;
  XEmbedIcon& operator=(const XEmbedIcon&) = delete;

  void setTitle(const std::string& title);
  void setToolTip(const std::string& text);
  // A theme icon; `themePath` is a folder searched when the theme does not have it.
  void setIconName(const std::string& iconName, const std::string& themePath);
  // One picture drawn at several sizes, largest first: the icon shows the one that fits the
  // tray's real pixels, at the screen's scale.
  void setIconPictures(const std::vector<GObjectPtr<GdkPixbuf>>& pictures);

  // Whether a tray has taken the icon in.
  bool isEmbedded() const;
  // Whether an XEmbed tray runs on the screen at all: one that does takes the icon in soon,
  // while without one the icon waits, unseen, until a tray starts.
  static bool trayIsRunning();
  // Where the icon sits on the screen, once it is embedded.
  std::optional<platform::Rect> geometry() const;

 private:
  static gboolean onButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  // Gives the tray's window of the icon its class name.
  void nameTrayWindow();
  // The window GTK puts into the tray for the icon, once it has one.
  GtkWidget* trayWindow() const;
  // Shows the picture that fits the icon's size at the tray window's scale; false when there
  // is none to show.
  bool showPicture();

  std::string name_;
  Handlers handlers_;
  GObjectPtr<GtkStatusIcon> icon_;
  std::vector<SignalConnection> connections_;
  SignalConnection trayUnrealized_;
  std::vector<GObjectPtr<GdkPixbuf>> pictures_;
};

}  // namespace wrenlight::gtk
