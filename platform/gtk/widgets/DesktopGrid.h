/*
 * Declares a grid view that places child views by column and row, with an optional column span and
 * placement.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// Children in rows and columns, over GtkGrid.
class DesktopGrid : public platform::Grid, public DesktopView {
 public:
  DesktopGrid();
  ~DesktopGrid() override;

  void setRowSpacing(double spacing) override;
  void setColumnSpacing(double spacing) override;
  void attach(std::shared_ptr<platform::View> view, int column, int row, int columnSpan = 1,
              platform::GridPlacement placement = {}) override;

 private:
  // Shared ownership: a view stays alive for as long as it is listed here.
  std::vector<std::shared_ptr<platform::View>> children_;
};

}  // namespace wrenlight::gtk
