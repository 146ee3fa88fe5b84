#pragma once

#include <gtk/gtk.h>

#include "platform/Menu.h"

namespace wrenlight::gtk {

// Sends one of the menu's standard editing commands to the widget that has the keyboard focus: a
// text field (with the undo history of the program's fields), a text view or a selectable label.
// Answers false for any other widget, a web view among them, so that the key press goes on to it
// as usual.
bool sendEditCommand(GtkWidget* focus, platform::EditCommand command);

}  // namespace wrenlight::gtk
