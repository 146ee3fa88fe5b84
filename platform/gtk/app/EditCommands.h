#pragma once

#include <gtk/gtk.h>

#include "platform/Menu.h"

namespace wrenlight::gtk {

// Carries out one of the main menu's editing commands whose key the widget with the keyboard
// focus (and everything else in its window) left alone: through the widget's EditTarget (the
// undo history of the program's text fields, a web page's undo), else, for a text field, a
// text view or a selectable label, as GTK's own binding for the key would. Answers false when
// there is nothing to do.
bool sendEditCommand(GtkWidget* focus, platform::EditCommand command);

}  // namespace wrenlight::gtk
