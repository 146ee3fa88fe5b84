/*
 * Keeps a GtkSpinner visible only while two conditions hold, spinning and not hidden by the
 * program, both settled in updateVisibility.
 */
#include "platform/gtk/widgets/SpinnerWidget.h"

namespace wrenlight::gtk {

SpinnerWidget::SpinnerWidget() : GtkViewBase(gtk_spinner_new()) {
  updateVisibility();
}

void SpinnerWidget::startAnimation() {
  animating_ = true;
  gtk_spinner_start(GTK_SPINNER(widget()));
  updateVisibility();
}

void SpinnerWidget::stopAnimation() {
  animating_ = false;
  gtk_spinner_stop(GTK_SPINNER(widget()));
  updateVisibility();
}

void SpinnerWidget::setHidden(bool hidden) {
  // Remembered apart from the animation, so starting a hidden spinner does not show it.
  hidden_ = hidden;
  updateVisibility();
}

void SpinnerWidget::updateVisibility() {
  gtk_widget_set_visible(widget(), animating_ && !hidden_);
}

}  // namespace wrenlight::gtk
