#include "platform/gtk/windows/Presenting.h"

#include <gdk/gdkx.h>

namespace wrenlight::gtk {

guint32 serverTime(GtkWidget* window) {
  gtk_widget_realize(window);
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) {
    return gdk_x11_get_server_time(gdkWindow);
  }
  return GDK_CURRENT_TIME;
}

void presentWindow(GtkWindow* window) {
  gtk_window_present_with_time(window, serverTime(GTK_WIDGET(window)));
}

}  // namespace wrenlight::gtk
