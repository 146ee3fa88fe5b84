#pragma once

#include <gtk/gtk.h>

#include "platform/Graphics.h"

namespace wrenlight::gtk {

// The program's points are logical pixels (the unit of every size it gives a view), so a
// font of 13 points is 13 pixels high on a screen of scale 1, whatever the screen's DPI.
// The family stays the desktop's interface font.
PangoAttrList* newFontAttributes(platform::Font font);

// Draws a label's text in the theme's colour for `color`: the plain text colour, the dimmed
// one ("dim-label"), the theme's link colour (the link state) or its error colour ("error").
void applyTextColor(GtkWidget* label, platform::TextColor color);

}  // namespace wrenlight::gtk
