/*
 * Wraps a GtkSeparator that starts horizontal and can be turned later by its container.
 */
#include "platform/gtk/widgets/SeparatorWidget.h"

namespace wrenlight::gtk {

SeparatorWidget::SeparatorWidget() : GtkViewBase(gtk_separator_new(GTK_ORIENTATION_HORIZONTAL)) {}

void SeparatorWidget::setOrientation(GtkOrientation orientation) {
  gtk_orientable_set_orientation(GTK_ORIENTABLE(widget()), orientation);
}

}  // namespace wrenlight::gtk
