#include "platform/gtk/widgets/DesktopTable.h"

#include <algorithm>
#include <cmath>

#include "platform/Callbacks.h"
#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {
namespace {

constexpr int kColumnSpacing = 8;
constexpr double kDefaultRowHeight = 24;
// Rows made beyond each end of the view, so that a turn of the wheel finds them drawn.
constexpr int kOverscan = 4;

// A cell of a column that does not stretch: as wide as its column whatever its content would
// like (a long title ends in an ellipsis instead), and wider only when the content cannot be
// made that narrow.
struct FixedCell {
  GtkBox parent;
  int width;
};
struct FixedCellClass {
  GtkBoxClass parent_class;
};

GtkWidgetClass* fixedCellParentClass = nullptr;

void fixedCellWidth(GtkWidget* widget, int* minimum, int* natural) {
  int contentMinimum = 0;
  int contentNatural = 0;
  fixedCellParentClass->get_preferred_width(widget, &contentMinimum, &contentNatural);
  const int width = std::max(reinterpret_cast<FixedCell*>(widget)->width, contentMinimum);
  *minimum = width;
  *natural = width;
}

void fixedCellWidthForHeight(GtkWidget* widget, int, int* minimum, int* natural) {
  fixedCellWidth(widget, minimum, natural);
}

void fixedCellClassInit(gpointer cellClass, gpointer) {
  fixedCellParentClass = GTK_WIDGET_CLASS(g_type_class_peek_parent(cellClass));
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(cellClass);
  widgetClass->get_preferred_width = fixedCellWidth;
  widgetClass->get_preferred_width_for_height = fixedCellWidthForHeight;
}

GType fixedCellType() {
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_BOX, "WrenlightFixedCell", sizeof(FixedCellClass), fixedCellClassInit,
      sizeof(FixedCell), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

GtkWidget* newFixedCell(int width) {
  auto* cell = static_cast<FixedCell*>(
      g_object_new(fixedCellType(), "orientation", GTK_ORIENTATION_HORIZONTAL, nullptr));
  cell->width = width;
  return GTK_WIDGET(cell);
}

}  // namespace

DesktopTable::DesktopTable()
    : DesktopView(gtk_frame_new(nullptr)),
      header_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kColumnSpacing)),
      body_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      above_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      rows_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      below_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
  gtk_frame_set_shadow_type(GTK_FRAME(widget()), GTK_SHADOW_IN);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(header_), kHeaderStyleClass);
  gtk_box_pack_start(GTK_BOX(column), header_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);

  GtkStyleContext* bodyStyle = gtk_widget_get_style_context(body_);
  gtk_style_context_add_class(bodyStyle, GTK_STYLE_CLASS_VIEW);
  gtk_style_context_add_class(bodyStyle, kListStyleClass);
  gtk_widget_set_can_focus(body_, TRUE);
  gtk_box_pack_start(GTK_BOX(body_), above_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(body_), rows_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(body_), below_, FALSE, FALSE, 0);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(viewport), body_);
  gtk_container_add(GTK_CONTAINER(scroller), viewport);
  gtk_widget_set_vexpand(scroller, TRUE);
  gtk_box_pack_start(GTK_BOX(column), scroller, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget()), column);
  gtk_widget_show_all(column);

  vertical_ = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  // A control of the selected row that takes the keyboard is scrolled into view.
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(body_), vertical_);
  scrolled_ = SignalConnection(
      vertical_, g_signal_connect(vertical_, "value-changed", G_CALLBACK(onScrolled), this));
  // The view's height (the page size) and the list's height change the rows in view too.
  resized_ = SignalConnection(vertical_,
                              g_signal_connect(vertical_, "changed", G_CALLBACK(onScrolled), this));
  keyPress_ = SignalConnection(
      body_, g_signal_connect(body_, "key-press-event", G_CALLBACK(onKeyPress), this));
  focus_ = SignalConnection(body_, g_signal_connect(body_, "focus", G_CALLBACK(onFocus), this));
}

DesktopTable::~DesktopTable() {
  layOutSource_.reset();
  overscanSource_.reset();
  afterPaint_.disconnect();
  scrolled_.disconnect();
  resized_.disconnect();
  keyPress_.disconnect();
  focus_.disconnect();
  while (!lines_.empty()) {
    std::unique_ptr<Line> line = std::move(lines_.back());
    lines_.pop_back();
    removeLine(std::move(line));
  }
  reusable_.clear();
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
  if (!lines_.empty()) {
    layOutRows(true);
  }
}

GtkWidget* DesktopTable::newCellBox(std::size_t column) const {
  const int width = toPixels(columns_[column].width);
  GtkWidget* cell = nullptr;
  if (column + 1 == columns_.size()) {
    // The last column takes the room left, so it is at least as wide as asked.
    cell = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(cell, width, -1);
  } else {
    cell = newFixedCell(width);
  }
  gtk_widget_show(cell);
  return cell;
}

int DesktopTable::pitch() const {
  return std::max(1, toPixels(rowHeight_.value_or(kDefaultRowHeight)));
}

void DesktopTable::setRowHeight(double height) {
  rowHeight_ = height;
  layOutRows(true);
}

void DesktopTable::setDataSource(std::weak_ptr<platform::TableDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
}

void DesktopTable::setDoubleClickHandler(std::function<void()> handler) {
  onDoubleClick_ = std::move(handler);
}

void DesktopTable::setAccessibleName(std::string name) {
  // The part that takes the keyboard is what a screen reader meets.
  if (!name.empty()) {
    atk_object_set_name(gtk_widget_get_accessible(body_), name.c_str());
  }
  DesktopView::setAccessibleName(std::move(name));
}

void DesktopTable::reloadData() {
  std::shared_ptr<platform::TableDataSource> source = dataSource_.lock();
  rowCount_ = source ? std::max(0, source->numberOfRows()) : 0;
  // The selection stays on its row while that row is still there.
  if (selected_ >= rowCount_) {
    selected_ = -1;
  }
  layOutRows(true);
}

void DesktopTable::scheduleLayOut() {
  if (layOutSource_) {
    return;
  }
  // Not in the middle of a size allocation, where the adjustments announce their changes:
  // before the next frame is drawn.
  layOutSource_.startIdle(onLayOutLater, this, G_PRIORITY_HIGH_IDLE);
}

gboolean DesktopTable::onLayOutLater(gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  table->layOutSource_.forget();
  table->layOutRows(false);
  return G_SOURCE_REMOVE;
}

void DesktopTable::onScrolled(GtkAdjustment*, gpointer self) {
  static_cast<DesktopTable*>(self)->scheduleLayOut();
}

void DesktopTable::onAfterPaint(GdkFrameClock*, gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  table->afterPaint_.disconnect();
  table->overscanSource_.startIdle(onOverscanLater, table, G_PRIORITY_DEFAULT_IDLE);
}

void DesktopTable::makeOverscanAfterNextFrame() {
  if (afterPaint_ || overscanSource_) {
    return;
  }
  GdkFrameClock* clock = gtk_widget_get_frame_clock(body_);
  if (!clock) {
    overscanSource_.startIdle(onOverscanLater, this, G_PRIORITY_DEFAULT_IDLE);
    return;
  }
  afterPaint_ = SignalConnection(
      clock, g_signal_connect(clock, "after-paint", G_CALLBACK(onAfterPaint), this));
}

gboolean DesktopTable::onOverscanLater(gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  table->overscanSource_.forget();
  table->layOutRows(false);
  return G_SOURCE_REMOVE;
}

void DesktopTable::layOutRows(bool rebuild) {
  if (rebuild) {
    while (!lines_.empty()) {
      std::unique_ptr<Line> line = std::move(lines_.back());
      lines_.pop_back();
      removeLine(std::move(line));
    }
  }
  const int height = pitch();
  const double top = gtk_adjustment_get_value(vertical_);
  const double page = gtk_adjustment_get_page_size(vertical_);
  // Until the table knows how tall it is on screen it makes no rows: the window gives it its
  // height before the first frame, and the rows in view are made then. Every row costs its
  // widgets (eight buttons with their icons), which is what opening the window waits for.
  int first = 0;
  int last = 0;
  if (page > 0) {
    // With no row on screen yet (the window opening, a new search), the rows around those in
    // view wait until the frame showing these has been drawn.
    const int overscan = lines_.empty() ? 0 : kOverscan;
    first = std::max(0, static_cast<int>(std::floor(top / height)) - overscan);
    last = std::min(rowCount_, static_cast<int>(std::ceil((top + page) / height)) + overscan);
    if (overscan == 0 && (first > 0 || last < rowCount_)) {
      makeOverscanAfterNextFrame();
    }
  }
  first = std::min(first, last);

  std::vector<std::unique_ptr<Line>> shown;
  shown.reserve(static_cast<std::size_t>(last - first));
  std::vector<std::unique_ptr<Line>> leaving;
  for (std::unique_ptr<Line>& line : lines_) {
    (line->row >= first && line->row < last ? shown : leaving).push_back(std::move(line));
  }
  lines_.clear();
  for (std::unique_ptr<Line>& line : leaving) {
    removeLine(std::move(line));
  }
  // The lines kept are in row order; the new ones go around and between them.
  std::vector<std::unique_ptr<Line>> ordered;
  ordered.reserve(static_cast<std::size_t>(last - first));
  std::size_t kept = 0;
  for (int row = first; row < last; ++row) {
    if (kept < shown.size() && shown[kept]->row == row) {
      ordered.push_back(std::move(shown[kept++]));
    } else {
      ordered.push_back(makeLine(row));
    }
  }
  lines_ = std::move(ordered);
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    gtk_box_reorder_child(GTK_BOX(rows_), lines_[index]->events, static_cast<int>(index));
    const bool selected = lines_[index]->row == selected_;
    if (selected) {
      gtk_widget_set_state_flags(lines_[index]->box, GTK_STATE_FLAG_SELECTED, FALSE);
    } else {
      gtk_widget_unset_state_flags(lines_[index]->box, GTK_STATE_FLAG_SELECTED);
    }
  }
  gtk_widget_set_size_request(above_, -1, first * height);
  gtk_widget_set_size_request(below_, -1, (rowCount_ - last) * height);
}

std::unique_ptr<DesktopTable::Line> DesktopTable::makeLine(int row) {
  auto line = std::make_unique<Line>();
  line->row = row;
  line->events = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(line->events), FALSE);
  gtk_widget_set_size_request(line->events, -1, pitch());
  line->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kColumnSpacing);
  gtk_style_context_add_class(gtk_widget_get_style_context(line->box), kRowStyleClass);
  std::shared_ptr<platform::TableDataSource> source = dataSource_.lock();
  for (std::size_t column = 0; column < columns_.size(); ++column) {
    std::shared_ptr<platform::View> reusable;
    if (auto pool = reusable_.find(column); pool != reusable_.end() && !pool->second.empty()) {
      reusable = std::move(pool->second.back());
      pool->second.pop_back();
    }
    std::shared_ptr<platform::View> view =
        source ? source->viewForCell(columns_[column].id, row, std::move(reusable)) : nullptr;
    GtkWidget* cell = newCellBox(column);
    gtk_widget_set_hexpand(cell, column + 1 == columns_.size());
    if (GtkWidget* content = view ? DesktopView::widgetOf(*view) : nullptr) {
      DesktopView::detach(content);
      gtk_box_pack_start(GTK_BOX(cell), content, TRUE, TRUE, 0);
    }
    gtk_box_pack_start(GTK_BOX(line->box), cell, FALSE, TRUE, 0);
    line->cells.push_back(std::move(view));
  }
  gtk_container_add(GTK_CONTAINER(line->events), line->box);
  gtk_widget_show(line->box);
  gtk_widget_show(line->events);
  line->press = SignalConnection(line->events, g_signal_connect(line->events, "button-press-event",
                                                                G_CALLBACK(onLinePress), this));
  gtk_box_pack_start(GTK_BOX(rows_), line->events, FALSE, FALSE, 0);
  return line;
}

void DesktopTable::removeLine(std::unique_ptr<Line> line) {
  // Focus inside a line that goes would be lost; it stays with the table instead.
  if (line.get() == lineHoldingFocus()) {
    gtk_widget_grab_focus(body_);
  }
  line->press.disconnect();
  for (std::size_t column = 0; column < line->cells.size(); ++column) {
    std::shared_ptr<platform::View>& view = line->cells[column];
    if (!view) {
      continue;
    }
    // The cell's view lives on for reuse; its row is destroyed.
    if (GtkWidget* content = DesktopView::widgetOf(*view)) {
      DesktopView::detach(content);
    }
    reusable_[column].push_back(std::move(view));
  }
  gtk_container_remove(GTK_CONTAINER(rows_), line->events);
}

DesktopTable::Line* DesktopTable::lineForRow(int row) const {
  for (const std::unique_ptr<Line>& line : lines_) {
    if (line->row == row) {
      return line.get();
    }
  }
  return nullptr;
}

DesktopTable::Line* DesktopTable::lineHoldingFocus() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(body_);
  if (!GTK_IS_WINDOW(toplevel)) {
    return nullptr;
  }
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
  for (GtkWidget* widget = focus; widget && widget != rows_;
       widget = gtk_widget_get_parent(widget)) {
    for (const std::unique_ptr<Line>& line : lines_) {
      if (line->events == widget) {
        return line.get();
      }
    }
  }
  return nullptr;
}

int DesktopTable::rowForView(const platform::View& view) const {
  for (GtkWidget* widget = DesktopView::widgetOf(view); widget;
       widget = gtk_widget_get_parent(widget)) {
    if (gtk_widget_get_parent(widget) == rows_) {
      for (const std::unique_ptr<Line>& line : lines_) {
        if (line->events == widget) {
          return line->row;
        }
      }
      return -1;
    }
  }
  return -1;
}

void DesktopTable::select(int row) {
  selected_ = row;
  for (const std::unique_ptr<Line>& line : lines_) {
    if (line->row == row) {
      gtk_widget_set_state_flags(line->box, GTK_STATE_FLAG_SELECTED, FALSE);
    } else {
      gtk_widget_unset_state_flags(line->box, GTK_STATE_FLAG_SELECTED);
    }
  }
  if (row >= 0) {
    scrollToRow(row);
  }
}

void DesktopTable::scrollToRow(int row) {
  const double height = pitch();
  const double top = gtk_adjustment_get_value(vertical_);
  const double page = gtk_adjustment_get_page_size(vertical_);
  const double y = row * height;
  if (page <= 0) {
    return;
  }
  if (y < top) {
    gtk_adjustment_set_value(vertical_, y);
  } else if (y + height > top + page) {
    gtk_adjustment_set_value(vertical_, y + height - page);
  }
}

void DesktopTable::activateSelection() {
  if (selected_ >= 0 && selected_ < rowCount_) {
    platform::callHandler(onDoubleClick_);
  }
}

gboolean DesktopTable::onLinePress(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  if (event->button != GDK_BUTTON_PRIMARY) {
    return FALSE;
  }
  int row = -1;
  for (const std::unique_ptr<Line>& line : table->lines_) {
    if (line->events == widget) {
      row = line->row;
    }
  }
  if (row < 0) {
    return FALSE;
  }
  if (event->type == GDK_BUTTON_PRESS) {
    gtk_widget_grab_focus(table->body_);
    table->select(row);
  } else if (event->type == GDK_2BUTTON_PRESS) {
    // The double-clicked row is the selected one, which is what the handler asks for.
    table->select(row);
    table->activateSelection();
  }
  return TRUE;
}

gboolean DesktopTable::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  // Keys pressed in a control of a row are that control's.
  if (!gtk_widget_has_focus(table->body_) || table->rowCount_ == 0) {
    return FALSE;
  }
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) {
    return FALSE;
  }
  const int last = table->rowCount_ - 1;
  const int current = table->selected_;
  const double page = gtk_adjustment_get_page_size(table->vertical_);
  const int perPage = std::max(1, static_cast<int>(page / table->pitch()) - 1);
  int target = current;
  switch (event->keyval) {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      target = current < 0 ? 0 : std::max(0, current - 1);
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      target = current < 0 ? 0 : std::min(last, current + 1);
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      target = std::max(0, current - perPage);
      break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      target = std::min(last, std::max(0, current) + perPage);
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      target = 0;
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      target = last;
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
      table->activateSelection();
      return TRUE;
    default:
      return FALSE;
  }
  table->select(target);
  // A selected row far from the rows shown is made at once, not only after the scroll.
  table->layOutRows(false);
  return TRUE;
}

gboolean DesktopTable::onFocus(GtkWidget*, GtkDirectionType direction, gpointer self) {
  auto* table = static_cast<DesktopTable*>(self);
  const bool onTable = gtk_widget_has_focus(table->body_);
  Line* holding = table->lineHoldingFocus();
  Line* selected = table->lineForRow(table->selected_);
  const bool forward = direction != GTK_DIR_TAB_BACKWARD;
  if (!onTable && !holding) {
    // Coming in: to the table itself, or, backwards, to the last control of its selected
    // row first.
    if (!forward && selected && gtk_widget_child_focus(selected->events, direction)) {
      return TRUE;
    }
    gtk_widget_grab_focus(table->body_);
    return TRUE;
  }
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) {
    return holding ? gtk_widget_child_focus(holding->events, direction) : FALSE;
  }
  if (onTable) {
    // Forwards into the selected row's controls; backwards out of the table.
    return forward && selected && gtk_widget_child_focus(selected->events, direction);
  }
  if (gtk_widget_child_focus(holding->events, direction)) {
    return TRUE;
  }
  if (!forward) {
    gtk_widget_grab_focus(table->body_);
    return TRUE;
  }
  return FALSE;
}

}  // namespace wrenlight::gtk
