/*
 * Places child views in the cells of a GtkGrid and shares ownership of them through children_, so
 * that a view lives at least as long as it is listed there.
 */
#include "platform/gtk/widgets/GridWidget.h"

#include <algorithm>
#include <cmath>

namespace wrenlight::gtk {

GridWidget::GridWidget() : GtkViewBase(gtk_grid_new()) {}

GridWidget::~GridWidget() {
  for (const auto& child : children_) {
    GtkWidget* widget = GtkViewBase::widgetOf(*child);
    // A view may have been moved to another container since; only widgets still in this grid are
    // taken out.
    if (gtk_widget_get_parent(widget) == this->widget()) {
      gtk_container_remove(GTK_CONTAINER(this->widget()), widget);
    }
  }
}

void GridWidget::setRowSpacing(double spacing) {
  gtk_grid_set_row_spacing(GTK_GRID(widget()), static_cast<guint>(std::lround(spacing)));
}

void GridWidget::setColumnSpacing(double spacing) {
  gtk_grid_set_column_spacing(GTK_GRID(widget()), static_cast<guint>(std::lround(spacing)));
}

void GridWidget::attach(std::shared_ptr<platform::View> view, int column, int row, int columnSpan) {
  GtkWidget* child = GtkViewBase::widgetOf(*view);
  if (!child) {
    return;
  }
  // Attaching a view again moves it to the new cell without listing it twice.
  std::erase(children_, view);
  GtkViewBase::detach(child);
  gtk_grid_attach(GTK_GRID(widget()), child, column, row, std::max(1, columnSpan), 1);
  children_.push_back(std::move(view));
}

}  // namespace wrenlight::gtk
