/*
 * Wraps a GtkSeparator that starts horizontal and can be turned later, as DesktopStack does on
 * adding one.
 */
#include "platform/gtk/widgets/DesktopSeparator.h"

namespace wrenlight::gtk {

DesktopSeparator::DesktopSeparator() : DesktopView(gtk_separator_new(GTK_ORIENTATION_HORIZONTAL)) {}

void DesktopSeparator::setOrientation(GtkOrientation orientation) {
  gtk_orientable_set_orientation(GTK_ORIENTABLE(widget()), orientation);
}

}  // namespace wrenlight::gtk
