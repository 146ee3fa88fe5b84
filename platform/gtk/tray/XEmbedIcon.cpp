#include "platform/gtk/tray/XEmbedIcon.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// GtkStatusIcon is deprecated, but it is GTK 3's one way into an XEmbed system tray; the
// deprecation warnings are silenced here only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace wrenlight::gtk {

XEmbedIcon::XEmbedIcon(const std::string& name, Handlers handlers)
    : name_(name), handlers_(std::move(handlers)) {
  // Made shown, as GtkStatusIcon makes itself: a "visible" given to g_object_new is applied
  // only after construction, which has already put the icon's window into the tray, so an
  // icon made hidden was docked, withdrawn and docked again with a second window (the tray
  // made a place for each, and GDK logged "gdk_window_thaw_toplevel_updates: assertion ...
  // failed" when the tray mapped the second). gtk_status_icon_set_name would make a second
  // window the same way, so the class name goes onto the first one directly.
  icon_ = GObjectPtr<GtkStatusIcon>::adopt(gtk_status_icon_new());
  nameTrayWindow();

  auto* icon = icon_.get();
  connections_.emplace_back(
      icon, g_signal_connect_swapped(icon, "activate", G_CALLBACK(+[](XEmbedIcon* self) {
                                       if (auto run = self->handlers_.activate) {
                                         run();
                                       }
                                     }),
                                     this));
  connections_.emplace_back(
      icon, g_signal_connect_swapped(icon, "popup-menu",
                                     G_CALLBACK(+[](XEmbedIcon* self, guint, guint32) {
                                       if (auto run = self->handlers_.contextMenu) {
                                         run();
                                       }
                                     }),
                                     this));
  connections_.emplace_back(
      icon, g_signal_connect(icon, "button-press-event", G_CALLBACK(onButtonPress), this));
  connections_.emplace_back(
      icon, g_signal_connect_swapped(icon, "notify::embedded", G_CALLBACK(+[](XEmbedIcon* self) {
                                       // A new tray window starts with GTK's own drawing.
                                       self->showPicture();
                                       if (auto tell = self->handlers_.embeddedChanged) {
                                         tell();
                                       }
                                     }),
                                     this));
  // Answered here when there are pictures, so that GTK does not draw its own copy over ours.
  connections_.emplace_back(
      icon, g_signal_connect_swapped(
                icon, "size-changed",
                G_CALLBACK(+[](XEmbedIcon* self, gint) -> gboolean { return self->showPicture(); }),
                this));
}

GtkWidget* XEmbedIcon::trayWindow() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return nullptr;
  }
  const Window xid = gtk_status_icon_get_x11_window_id(icon_.get());
  GdkWindow* window = xid ? gdk_x11_window_lookup_for_display(display, xid) : nullptr;
  gpointer tray = nullptr;
  if (window) {
    gdk_window_get_user_data(window, &tray);
  }
  return tray && GTK_IS_WINDOW(tray) ? GTK_WIDGET(tray) : nullptr;
}

void XEmbedIcon::nameTrayWindow() {
  GtkWidget* tray = trayWindow();
  if (!tray) {
    return;
  }
  GdkDisplay* display = gtk_widget_get_display(tray);
  const Window xid = gtk_status_icon_get_x11_window_id(icon_.get());
  std::string className = name_;
  XClassHint hint{className.data(), className.data()};
  XSetClassHint(GDK_DISPLAY_XDISPLAY(display), xid, &hint);
  XFlush(GDK_DISPLAY_XDISPLAY(display));
  // GTK makes the window anew when a tray goes and another one comes; by then the class name
  // is GTK's own to give (the window is unrealized, and GTK takes it only then).
  trayUnrealized_ = SignalConnection(
      tray, g_signal_connect_after(tray, "unrealize",
                                   G_CALLBACK(+[](GtkWidget* widget, XEmbedIcon* self) {
                                     gtk_window_set_wmclass(GTK_WINDOW(widget), self->name_.c_str(),
                                                            self->name_.c_str());
                                   }),
                                   this));
}

XEmbedIcon::~XEmbedIcon() {
  connections_.clear();
  trayUnrealized_.disconnect();
  gtk_status_icon_set_visible(icon_.get(), FALSE);
}

gboolean XEmbedIcon::onButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_MIDDLE) {
    if (auto run = static_cast<XEmbedIcon*>(self)->handlers_.secondaryActivate) {
      run();
    }
    return TRUE;
  }
  return FALSE;
}

void XEmbedIcon::setTitle(const std::string& title) {
  gtk_status_icon_set_title(icon_.get(), title.c_str());
}

void XEmbedIcon::setToolTip(const std::string& text) {
  gtk_status_icon_set_tooltip_text(icon_.get(), text.empty() ? nullptr : text.c_str());
}

void XEmbedIcon::setIconName(const std::string& iconName, const std::string& themePath) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  if (themePath.empty() || (theme && gtk_icon_theme_has_icon(theme, iconName.c_str()))) {
    gtk_status_icon_set_from_icon_name(icon_.get(), iconName.c_str());
    return;
  }
  // An icon the program ships: looked up in its own folder, drawn at the tray's size. A theme
  // made here knows no theme's index (the folder holds none), so it finds only icons lying
  // directly in one of its folders: the folder itself and each context of its scalable icons.
  std::vector<std::string> folders{themePath};
  std::error_code error;
  for (const auto& context :
       std::filesystem::directory_iterator(themePath + "/hicolor/scalable", error)) {
    if (context.is_directory(error)) {
      folders.push_back(context.path().string());
    }
  }
  std::vector<const gchar*> path;
  for (const std::string& folder : folders) {
    path.push_back(folder.c_str());
  }
  auto own = GObjectPtr<GtkIconTheme>::adopt(gtk_icon_theme_new());
  gtk_icon_theme_set_search_path(own.get(), path.data(), static_cast<gint>(path.size()));
  const int size = std::max(16, gtk_status_icon_get_size(icon_.get()));
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gtk_icon_theme_load_icon(
      own.get(), iconName.c_str(), size, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr));
  if (pixbuf) {
    gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
  } else {
    gtk_status_icon_set_from_icon_name(icon_.get(), iconName.c_str());
  }
}

void XEmbedIcon::setIconPictures(const std::vector<GObjectPtr<GdkPixbuf>>& pictures) {
  pictures_.clear();
  for (const auto& picture : pictures) {
    pictures_.push_back(GObjectPtr<GdkPixbuf>::retain(picture.get()));
  }
  // GTK keeps a picture of its own as well (what the icon's properties tell), and draws it
  // until the tray window is there to draw ours.
  gtk_status_icon_set_from_pixbuf(icon_.get(),
                                  pictures_.empty() ? nullptr : pictures_.back().get());
  showPicture();
}

bool XEmbedIcon::showPicture() {
  GtkWidget* tray = pictures_.empty() ? nullptr : trayWindow();
  // GtkStatusIcon draws a pixbuf at one pixel a point, scaled up on a screen of a higher
  // density, and it offers no other way in; its tray window holds the one image it draws into,
  // and that image takes a picture at the screen's scale.
  GtkWidget* image = tray && GTK_IS_BIN(tray) ? gtk_bin_get_child(GTK_BIN(tray)) : nullptr;
  if (!image || !GTK_IS_IMAGE(image)) {
    return false;
  }
  const int scale = std::max(1, gtk_widget_get_scale_factor(tray));
  const int room = std::max(1, gtk_status_icon_get_size(icon_.get())) * scale;
  // The smallest picture that fills the room, made to fit it; or the largest, where none does.
  GdkPixbuf* chosen = pictures_.front().get();
  for (const auto& picture : pictures_) {
    if (std::max(gdk_pixbuf_get_width(picture.get()), gdk_pixbuf_get_height(picture.get())) >=
        room) {
      chosen = picture.get();
    }
  }
  const int width = gdk_pixbuf_get_width(chosen);
  const int height = gdk_pixbuf_get_height(chosen);
  GObjectPtr<GdkPixbuf> fitted = GObjectPtr<GdkPixbuf>::retain(chosen);
  if (std::max(width, height) > room) {
    const double fit = static_cast<double>(room) / std::max(width, height);
    fitted = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(
        chosen, std::max(1, static_cast<int>(std::lround(width * fit))),
        std::max(1, static_cast<int>(std::lround(height * fit))), GDK_INTERP_HYPER));
  }
  if (!fitted) {
    return false;
  }
  cairo_surface_t* surface =
      gdk_cairo_surface_create_from_pixbuf(fitted.get(), scale, gtk_widget_get_window(tray));
  gtk_image_set_from_surface(GTK_IMAGE(image), surface);
  cairo_surface_destroy(surface);
  return true;
}

bool XEmbedIcon::isEmbedded() const {
  return gtk_status_icon_is_embedded(icon_.get());
}

bool XEmbedIcon::trayIsRunning() {
  // A system tray owns the X selection _NET_SYSTEM_TRAY_S<screen> for as long as it runs
  // (the freedesktop system tray protocol). GDK only tells of selections its own windows
  // own, so the X server is asked directly.
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  GdkScreen* screen = gdk_display_get_default_screen(display);
  const std::string selection =
      "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), gdk_x11_get_xatom_by_name_for_display(
                                                               display, selection.c_str())) != None;
}

std::optional<platform::Rect> XEmbedIcon::geometry() const {
  GdkRectangle area{};
  if (!gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr) || area.width <= 0) {
    return std::nullopt;
  }
  return platform::Rect{{static_cast<double>(area.x), static_cast<double>(area.y)},
                        {static_cast<double>(area.width), static_cast<double>(area.height)}};
}

}  // namespace wrenlight::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
