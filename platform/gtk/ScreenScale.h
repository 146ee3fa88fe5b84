#pragma once

namespace wrenlight::gtk {

// Device pixels per point on the screen (GDK_SCALE, or the desktop's own scaling); 1 without
// a display. GTK works in points; panels and other programs on the screen speak in pixels.
int screenScale();

}  // namespace wrenlight::gtk
