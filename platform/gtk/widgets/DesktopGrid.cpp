/*
 * Places views in a GTK grid and shares ownership of them through children_, so that they live as
 * long as they are listed.
 */
#include "platform/gtk/widgets/DesktopGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {

DesktopGrid::DesktopGrid() : DesktopView(gtk_grid_new()) {}

// A view may have been moved to another container since it was attached, so just those still
// parented here are removed.
DesktopGrid::~DesktopGrid() {
  for (const auto& child : children_) {
    GtkWidget* widget = DesktopView::widgetOf(*child);
    if (gtk_widget_get_parent(widget) == this->widget()) {
      gtk_container_remove(GTK_CONTAINER(this->widget()), widget);
    }
  }
}

void DesktopGrid::setRowSpacing(double spacing) {
  gtk_grid_set_row_spacing(GTK_GRID(widget()), static_cast<guint>(std::lround(spacing)));
}

void DesktopGrid::setColumnSpacing(double spacing) {
  gtk_grid_set_column_spacing(GTK_GRID(widget()), static_cast<guint>(std::lround(spacing)));
}

void DesktopGrid::attach(std::shared_ptr<platform::View> view, int column, int row, int columnSpan,
                         platform::GridPlacement placement) {
  GtkWidget* child = DesktopView::widgetOf(*view);
  if (!child) {
    return;
  }
  // Attaching a view again moves it without listing it twice. The parameter keeps it alive while
  // the list lets go.
  std::erase(children_, view);
  DesktopView::detach(child);
  gtk_widget_set_halign(child, toGtkAlign(placement.horizontal));
  gtk_widget_set_valign(child, toGtkAlign(placement.vertical));
  // A span of 0 or less becomes 1, and a view always takes one row.
  gtk_grid_attach(GTK_GRID(widget()), child, column, row, std::max(1, columnSpan), 1);
  children_.push_back(std::move(view));
}

}  // namespace wrenlight::gtk
