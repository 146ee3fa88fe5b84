/*
 * Takes the scale from a single monitor and keeps it at 1 or more.
 */
#include "platform/gtk/ScreenScale.h"

#include <gdk/gdk.h>

#include <algorithm>

namespace wrenlight::gtk {

int screenScale() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return 1;
  }
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // GDK may report no primary monitor; the first one listed stands in then.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

}  // namespace wrenlight::gtk
