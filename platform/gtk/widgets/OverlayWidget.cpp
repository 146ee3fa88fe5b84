/*
 * Lays views over one main view in a GtkOverlay. The main view is the overlay's ordinary child and
 * can be replaced; overlaid views are added on top and placed by alignment and margins. Both are
 * held by shared pointers, and their widgets are taken out when the overlay goes.
 */
#include "platform/gtk/widgets/OverlayWidget.h"

#include <cmath>

#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {
OverlayWidget::OverlayWidget() : GtkViewBase(gtk_overlay_new()) {}

OverlayWidget::~OverlayWidget() {
  removeChild(main_);
  for (const auto& view : overlaid_) {
    removeChild(view);
  }
}

void OverlayWidget::removeChild(const std::shared_ptr<platform::View>& view) {
  if (!view) {
    return;
  }
  GtkWidget* child = GtkViewBase::widgetOf(*view);
  // The view may have been moved elsewhere since, and removing a widget from a container that is
  // not its parent is an error in GTK.
  if (child && gtk_widget_get_parent(child) == widget()) {
    gtk_container_remove(GTK_CONTAINER(widget()), child);
  }
}

void OverlayWidget::setMainView(std::shared_ptr<platform::View> view, platform::Insets margins) {
  // Done while main_ still holds the old view, whose widget is needed here. Passing null just
  // leaves the overlay without a main view.
  removeChild(main_);
  main_ = std::move(view);
  if (!main_) {
    return;
  }
  GtkWidget* child = GtkViewBase::widgetOf(*main_);
  if (!child) {
    return;
  }
  GtkViewBase::detach(child);
  setMargins(child, margins);
  gtk_container_add(GTK_CONTAINER(widget()), child);
}

void OverlayWidget::addOverlaidView(std::shared_ptr<platform::View> view,
                                    platform::OverlayPlacement placement) {
  GtkWidget* child = GtkViewBase::widgetOf(*view);
  if (!child) {
    return;
  }
  std::erase(overlaid_, view);
  // A widget can have only one parent, so it leaves its old one first.
  GtkViewBase::detach(child);
  gtk_widget_set_halign(child, toGtkAlign(placement.horizontal));
  gtk_widget_set_valign(child, toGtkAlign(placement.vertical));
  setMargins(child, placement.margins);
  gtk_overlay_add_overlay(GTK_OVERLAY(widget()), child);
  // The page below must not take the pointer from what lies over it.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(widget()), child, FALSE);
  overlaid_.push_back(std::move(view));
}

}  // namespace wrenlight::gtk
