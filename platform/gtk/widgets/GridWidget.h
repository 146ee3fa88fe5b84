/*
 * Declares the grid view, which passes spacing and cell positions on to a GtkGrid and keeps its
 * children alive.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/widgets/GtkViewBase.h"

namespace wrenlight::gtk {

// Children in rows and columns, over GtkGrid.
class GridWidget : public platform::Grid, public GtkViewBase {
 public:
  GridWidget();
  ~GridWidget() override;

  void setRowSpacing(double spacing) override;
  void setColumnSpacing(double spacing) override;
  void attach(std::shared_ptr<platform::View> view, int column, int row,
              int columnSpan = 1) override;

 private:
  // Shared owners of the attached views, each listed once, in the order they were last attached.
  std::vector<std::shared_ptr<platform::View>> children_;
};

}  // namespace wrenlight::gtk
