/*
 * Runs a GtkSpinner and recomputes its visibility from two independent flags after each change, so
 * hiding and starting may come in either order.
 */
#include "platform/gtk/widgets/DesktopSpinner.h"

namespace wrenlight::gtk {

DesktopSpinner::DesktopSpinner() : DesktopView(gtk_spinner_new()) {
  // Not animating yet, so the widget starts out invisible.
  updateVisibility();
}

void DesktopSpinner::startAnimation() {
  animating_ = true;
  gtk_spinner_start(GTK_SPINNER(widget()));
  updateVisibility();
}

void DesktopSpinner::stopAnimation() {
  animating_ = false;
  gtk_spinner_stop(GTK_SPINNER(widget()));
  updateVisibility();
}

void DesktopSpinner::setHidden(bool hidden) {
  hidden_ = hidden;
  updateVisibility();
}

void DesktopSpinner::updateVisibility() {
  gtk_widget_set_visible(widget(), animating_ && !hidden_);
}

}  // namespace wrenlight::gtk
