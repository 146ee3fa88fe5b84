/*
 * Shows one main view with further views stacked above it. The overlay holds shared references to
 * its views, and their widgets sit in the GtkOverlay, so replacing or destroying has to undo both
 * sides.
 */
#include "platform/gtk/widgets/DesktopOverlay.h"

#include <cmath>

#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {
DesktopOverlay::DesktopOverlay() : DesktopView(gtk_overlay_new()) {}

DesktopOverlay::~DesktopOverlay() {
  removeChild(main_);
  for (const auto& view : overlaid_) {
    removeChild(view);
  }
}

// The parent check matters because a view may since have been put into another container, and GTK
// only lets a container remove its own child.
void DesktopOverlay::removeChild(const std::shared_ptr<platform::View>& view) {
  if (!view) {
    return;
  }
  GtkWidget* child = DesktopView::widgetOf(*view);
  if (child && gtk_widget_get_parent(child) == widget()) {
    gtk_container_remove(GTK_CONTAINER(widget()), child);
  }
}

void DesktopOverlay::setMainView(std::shared_ptr<platform::View> view, platform::Insets margins) {
  removeChild(main_);
  main_ = std::move(view);
  if (!main_) {
    return;
  }
  GtkWidget* child = DesktopView::widgetOf(*main_);
  if (!child) {
    return;
  }
  // A GTK widget has one parent at most, so it leaves its old container before it is added here.
  DesktopView::detach(child);
  setMargins(child, margins);
  gtk_container_add(GTK_CONTAINER(widget()), child);
}

void DesktopOverlay::addOverlaidView(std::shared_ptr<platform::View> view,
                                     platform::OverlayPlacement placement) {
  GtkWidget* child = DesktopView::widgetOf(*view);
  if (!child) {
    return;
  }
  // A view added again is listed once, at the end.
  std::erase(overlaid_, view);
  DesktopView::detach(child);
  gtk_widget_set_halign(child, toGtkAlign(placement.horizontal));
  gtk_widget_set_valign(child, toGtkAlign(placement.vertical));
  setMargins(child, placement.margins);
  gtk_overlay_add_overlay(GTK_OVERLAY(widget()), child);
  // The page below must not take the pointer from what lies over it.
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(widget()), child, FALSE);
  overlaid_.push_back(std::move(view));
}

}  // namespace wrenlight::gtk
