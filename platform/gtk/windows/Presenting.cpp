/*
 * Shows windows with or without the keyboard focus by setting the X11 time their requests carry,
 * and remembers the window last presented in one pointer shared by the functions below.
 */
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

namespace {

// Cleared by GLib when the window goes.
GtkWindow* pending = nullptr;

void setPending(GtkWindow* window) {
  if (pending == window) {
    return;
  }
  if (pending) {
    // The old window must stop tracking this variable before it is reused, or its destruction
    // would clear the pointer to the new window.
    g_object_remove_weak_pointer(G_OBJECT(pending), reinterpret_cast<gpointer*>(&pending));
  }
  pending = window;
  if (pending) {
    g_object_add_weak_pointer(G_OBJECT(pending), reinterpret_cast<gpointer*>(&pending));
  }
}

}  // namespace

void presentWindow(GtkWindow* window) {
  setPending(window);
  gtk_window_present_with_time(window, serverTime(GTK_WIDGET(window)));
}

void showWithoutFocus(GtkWindow* window) {
  gtk_window_set_focus_on_map(window, FALSE);
  // Realizing creates the GdkWindow, so the user time is in place before the window is mapped.
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) {
    gdk_x11_window_set_user_time(gdkWindow, 0);
  }
  gtk_widget_show(GTK_WIDGET(window));
}

GtkWindow* pendingKeyWindow() {
  return pending;
}

void forgetPendingKeyWindow() {
  setPending(nullptr);
}

}  // namespace wrenlight::gtk
