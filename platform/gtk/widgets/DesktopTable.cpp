#include "platform/gtk/widgets/DesktopTable.h"

#include <cmath>

#include "platform/Callbacks.h"
#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {
namespace {

constexpr int kColumnSpacing = 8;

}  // namespace

DesktopTable::DesktopTable()
    : DesktopView(gtk_frame_new(nullptr)),
      header_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kColumnSpacing)),
      list_(gtk_list_box_new()) {
  gtk_frame_set_shadow_type(GTK_FRAME(widget()), GTK_SHADOW_IN);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(header_), kHeaderStyleClass);
  gtk_box_pack_start(GTK_BOX(column), header_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_style_context_add_class(gtk_widget_get_style_context(list_), kListStyleClass);
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_SINGLE);
  // A single click selects; activation is the double click.
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list_), FALSE);
  gtk_container_add(GTK_CONTAINER(scroller), list_);
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_box_pack_start(GTK_BOX(column), scroller, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget()), column);
  gtk_widget_show_all(column);

  rowActivated_ = SignalConnection(
      list_, g_signal_connect(list_, "row-activated", G_CALLBACK(onRowActivated), this));
}

DesktopTable::~DesktopTable() {
  rowActivated_.disconnect();
  removeRows(rows_);
}

void DesktopTable::addColumn(std::string id, std::string title, double width) {
  columns_.push_back({std::move(id), width});
  GtkWidget* label = gtk_label_new(title.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(label), GTK_STYLE_CLASS_DIM_LABEL);
  GtkWidget* cell = newCellBox(columns_.size() - 1);
  gtk_box_pack_start(GTK_BOX(cell), label, TRUE, TRUE, 0);
  gtk_widget_show(label);
  // Only the last column stretches, in the header as in the rows.
  GList* cells = gtk_container_get_children(GTK_CONTAINER(header_));
  for (GList* link = cells; link; link = link->next) {
    gtk_widget_set_hexpand(GTK_WIDGET(link->data), FALSE);
  }
  g_list_free(cells);
  gtk_widget_set_hexpand(cell, TRUE);
  gtk_box_pack_start(GTK_BOX(header_), cell, FALSE, TRUE, 0);
}

GtkWidget* DesktopTable::newCellBox(std::size_t column) const {
  GtkWidget* cell = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(cell, toPixels(columns_[column].width), -1);
  gtk_widget_show(cell);
  return cell;
}

void DesktopTable::setRowHeight(double height) {
  rowHeight_ = height;
  for (const Row& row : rows_) {
    gtk_widget_set_size_request(row.row, -1, toPixels(height));
  }
}

void DesktopTable::setDataSource(std::weak_ptr<platform::TableDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
}

void DesktopTable::removeRows(std::vector<Row>& rows) {
  for (Row& row : rows) {
    // The cells' views may live on (for reuse, or elsewhere): take them out before their
    // row is destroyed.
    DesktopView::detachViewDescendants(row.row);
    gtk_container_remove(GTK_CONTAINER(list_), row.row);
    row.row = nullptr;
  }
}

void DesktopTable::reloadData() {
  const int selected = selectedRow();
  std::vector<Row> previous = std::move(rows_);
  rows_.clear();
  removeRows(previous);

  std::shared_ptr<platform::TableDataSource> source = dataSource_.lock();
  const int count = source ? source->numberOfRows() : 0;
  for (int index = 0; index < count; ++index) {
    Row row;
    row.row = gtk_list_box_row_new();
    GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kColumnSpacing);
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      std::shared_ptr<platform::View> reusable;
      if (static_cast<std::size_t>(index) < previous.size() &&
          column < previous[static_cast<std::size_t>(index)].cells.size()) {
        reusable = previous[static_cast<std::size_t>(index)].cells[column];
      }
      std::shared_ptr<platform::View> view =
          source->viewForCell(columns_[column].id, index, std::move(reusable));
      GtkWidget* cell = newCellBox(column);
      gtk_widget_set_hexpand(cell, column + 1 == columns_.size());
      if (GtkWidget* content = view ? DesktopView::widgetOf(*view) : nullptr) {
        DesktopView::detach(content);
        gtk_box_pack_start(GTK_BOX(cell), content, TRUE, TRUE, 0);
      }
      gtk_box_pack_start(GTK_BOX(line), cell, FALSE, TRUE, 0);
      row.cells.push_back(std::move(view));
    }
    gtk_widget_show(line);
    gtk_container_add(GTK_CONTAINER(row.row), line);
    if (rowHeight_) {
      gtk_widget_set_size_request(row.row, -1, toPixels(*rowHeight_));
    }
    gtk_widget_show(row.row);
    gtk_container_add(GTK_CONTAINER(list_), row.row);
    rows_.push_back(std::move(row));
  }
  // The selection stays on its row while that row is still there.
  if (selected >= 0 && selected < count) {
    gtk_list_box_select_row(GTK_LIST_BOX(list_),
                            GTK_LIST_BOX_ROW(rows_[static_cast<std::size_t>(selected)].row));
  }
}

int DesktopTable::selectedRow() const {
  GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list_));
  return row ? gtk_list_box_row_get_index(row) : -1;
}

void DesktopTable::setDoubleClickHandler(std::function<void()> handler) {
  onDoubleClick_ = std::move(handler);
}

int DesktopTable::rowForView(const platform::View& view) const {
  for (GtkWidget* widget = DesktopView::widgetOf(view); widget;
       widget = gtk_widget_get_parent(widget)) {
    if (GTK_IS_LIST_BOX_ROW(widget) && gtk_widget_get_parent(widget) == list_) {
      return gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(widget));
    }
  }
  return -1;
}

void DesktopTable::onRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  // The double-clicked row becomes the selected one, which is what the handler asks for.
  gtk_list_box_select_row(GTK_LIST_BOX(table->list_), row);
  platform::callHandler(table->onDoubleClick_);
}

}  // namespace wrenlight::gtk
