#pragma once

#include <gtk/gtk.h>

namespace wrenlight::gtk {

// The X server's time now, for a window of this program. Requests to raise and focus a
// window carry a time, and window managers refuse focus to requests older than the user's
// last input. The program usually acts on clicks that reached it over D-Bus (from the tray),
// which leave no X time behind, so it asks the server. GDK_CURRENT_TIME off X11.
guint32 serverTime(GtkWidget* window);

// Shows `window` ahead of the others with the keyboard focus. A hidden window must not be
// shown before: it then maps with the time as its user time, which is what lets the window
// manager focus it.
void presentWindow(GtkWindow* window);

// Shows `window` without the keyboard focus: the window that has the keyboard keeps it. The
// window manager would focus a window that has been given the keyboard before (its user time
// is the time it was), so the user time says no input yet, every time.
void showWithoutFocus(GtkWindow* window);

// The window last presented, until some window of the program gets the keyboard: the focus
// arrives a moment after the request, and until then this is the window the user is about
// to use. Null when the keyboard has arrived somewhere since, or the window is gone.
GtkWindow* pendingKeyWindow();
// Some window got the keyboard.
void forgetPendingKeyWindow();

}  // namespace wrenlight::gtk
