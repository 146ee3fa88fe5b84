#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A header of titled columns over a scrolling list of rows (a GtkListBox: the program's
// tables hold a few dozen rows at most). Each row is a line of cells as wide as their
// columns, the last column taking the room left. A click selects a row; a double click (or
// Return) on a row runs the double-click handler.
class DesktopTable : public platform::Table, public DesktopView {
 public:
  DesktopTable();
  ~DesktopTable() override;

  void addColumn(std::string id, std::string title, double width) override;
  void setRowHeight(double height) override;
  void setDataSource(std::weak_ptr<platform::TableDataSource> dataSource) override;
  void reloadData() override;
  int selectedRow() const override;
  void setDoubleClickHandler(std::function<void()> handler) override;
  int rowForView(const platform::View& view) const override;

  // Style classes of the widgets' style sheet.
  static constexpr char kListStyleClass[] = "wrenlight-table";
  static constexpr char kHeaderStyleClass[] = "wrenlight-table-header";

 private:
  struct Column {
    std::string id;
    double width = 0;
  };
  struct Row {
    GtkWidget* row = nullptr;  // owned by the list
    std::vector<std::shared_ptr<platform::View>> cells;
  };

  static void onRowActivated(GtkListBox* list, GtkListBoxRow* row, gpointer self);
  GtkWidget* newCellBox(std::size_t column) const;
  // Takes the rows out of the list, keeping the views of their cells.
  void removeRows(std::vector<Row>& rows);

  GtkWidget* header_;  // owned by the table's widget
  GtkWidget* list_;    // owned by the table's widget
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::optional<double> rowHeight_;
  std::weak_ptr<platform::TableDataSource> dataSource_;
  std::function<void()> onDoubleClick_;
  SignalConnection rowActivated_;
};

}  // namespace wrenlight::gtk
