#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A header of titled columns over a scrolling list of rows of equal height. Only the rows in
// view (and a few around them) exist as widgets: scrolling asks the data source for the rows
// that come into view and hands the cells of those that leave back to it for reuse, so a
// table of ten thousand rows costs what one of twenty does. Each row is a line of cells as
// wide as their columns, the last column taking the room left.
//
// A click selects a row, a double click runs the double-click handler. From the keyboard the
// table is one stop of the focus chain: Up, Down, Page Up, Page Down, Home and End move the
// selection, Return or Space runs the double-click handler, and Tab goes on into the
// controls of the selected row before it leaves the table.
class DesktopTable : public platform::Table, public DesktopView {
 public:
  DesktopTable();
  ~DesktopTable() override;

  void addColumn(std::string id, std::string title, double width) override;
  void setRowHeight(double height) override;
  void setDataSource(std::weak_ptr<platform::TableDataSource> dataSource) override;
  void reloadData() override;
  int selectedRow() const override { return selected_; }
  void setDoubleClickHandler(std::function<void()> handler) override;
  int rowForView(const platform::View& view) const override;
  void setAccessibleName(std::string name) override;

  // Style classes of the widgets' style sheet.
  static constexpr char kListStyleClass[] = "wrenlight-table";
  static constexpr char kRowStyleClass[] = "wrenlight-table-row";
  static constexpr char kHeaderStyleClass[] = "wrenlight-table-header";

 private:
  struct Column {
    std::string id;
    double width = 0;
  };
  // One row on screen.
  struct Line {
    int row = -1;
    GtkWidget* events = nullptr;  // owned by rows_ while shown
    GtkWidget* box = nullptr;     // owned by `events`
    std::vector<std::shared_ptr<platform::View>> cells;
    SignalConnection press;
  };

  static void onScrolled(GtkAdjustment* adjustment, gpointer self);
  static gboolean onLayOutLater(gpointer self);
  static gboolean onOverscanLater(gpointer self);
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);
  static gboolean onLinePress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean onFocus(GtkWidget* widget, GtkDirectionType direction, gpointer self);

  GtkWidget* newCellBox(std::size_t column) const;
  int pitch() const;
  // Brings the lines on screen in step with the rows in view (all of them afresh when
  // `rebuild`), and the room above and below them with the rows out of view.
  void layOutRows(bool rebuild);
  void scheduleLayOut();
  // Lays out the rows around those in view once the next frame has been drawn.
  void makeOverscanAfterNextFrame();
  std::unique_ptr<Line> makeLine(int row);
  // Takes a line off the screen; its cells go back to the reuse pool.
  void removeLine(std::unique_ptr<Line> line);
  Line* lineForRow(int row) const;
  Line* lineHoldingFocus() const;
  void select(int row);
  void scrollToRow(int row);
  void activateSelection();

  GtkWidget* header_;        // owned by the table's widget
  GtkWidget* body_;          // owned by the table's widget: takes the keyboard
  GtkWidget* above_;         // owned by body_: the height of the rows above those shown
  GtkWidget* rows_;          // owned by body_
  GtkWidget* below_;         // owned by body_
  GtkAdjustment* vertical_;  // owned by the scrolled window
  std::vector<Column> columns_;
  std::vector<std::unique_ptr<Line>> lines_;  // in row order
  // Cells of lines that left the screen, by column, for the data source to reuse.
  std::map<std::size_t, std::vector<std::shared_ptr<platform::View>>> reusable_;
  int rowCount_ = 0;
  int selected_ = -1;
  std::optional<double> rowHeight_;
  std::weak_ptr<platform::TableDataSource> dataSource_;
  std::function<void()> onDoubleClick_;
  SourceId layOutSource_;
  // The rows around those in view: made once the frame with these is drawn.
  SignalConnection afterPaint_;
  SourceId overscanSource_;
  SignalConnection scrolled_;
  SignalConnection resized_;
  SignalConnection keyPress_;
  SignalConnection focus_;
};

}  // namespace wrenlight::gtk
