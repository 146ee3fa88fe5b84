/*
 * Lines up child views in a box nested inside the stack's own widget. Each child gets a record of
 * its view, widget, placement and optional custom spacing, and the order of the records is the
 * order on screen. Adding a child, changing a spacing or toggling a child's visibility leads to
 * layOutMargins, which works out the margins of all children afresh.
 */
#include "platform/gtk/widgets/DesktopStack.h"

#include <cmath>

#include "platform/gtk/widgets/DesktopSeparator.h"
#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {
// The initializer of box_ reads horizontal_, so horizontal_ has to stay declared before box_ in
// the class.
DesktopStack::DesktopStack(platform::Orientation orientation)
    : DesktopView(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      horizontal_(orientation == platform::Orientation::Horizontal),
      box_(gtk_box_new(horizontal_ ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, 0)) {
  gtk_box_pack_start(GTK_BOX(widget()), box_, TRUE, TRUE, 0);
  gtk_widget_show(box_);
}

DesktopStack::~DesktopStack() {
  removeAllArrangedViews();
}

void DesktopStack::setSpacing(double spacing) {
  spacing_ = spacing;
  layOutMargins();
}

void DesktopStack::setAlignment(platform::Alignment alignment) {
  alignment_ = alignment;
  for (const auto& child : children_) {
    applyAlignment(child->widget);
  }
}

// Only the axis across the stack is set: vertical in a row, horizontal in a column. Along the
// stack, packing decides.
void DesktopStack::applyAlignment(GtkWidget* widget) const {
  if (horizontal_) {
    gtk_widget_set_valign(widget, toGtkAlign(alignment_));
  } else {
    gtk_widget_set_halign(widget, toGtkAlign(alignment_));
  }
}

void DesktopStack::setInsets(platform::Insets insets) {
  gtk_widget_set_margin_top(box_, toPixels(insets.top));
  gtk_widget_set_margin_start(box_, toPixels(insets.leading));
  gtk_widget_set_margin_bottom(box_, toPixels(insets.bottom));
  gtk_widget_set_margin_end(box_, toPixels(insets.trailing));
}

void DesktopStack::addArrangedView(std::shared_ptr<platform::View> view, platform::StackItem item) {
  GtkWidget* widget = DesktopView::widgetOf(*view);
  if (!widget) {
    return;
  }
  if (auto* separator = dynamic_cast<DesktopSeparator*>(view.get())) {
    // A line across the stack: vertical in a row, horizontal in a column.
    separator->setOrientation(horizontal_ ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL);
  }
  // Added again: it moves to the end.
  std::erase_if(children_, [&](const auto& child) { return child->view == view; });
  // Packing needs a widget without a parent, and this one may still sit in another container or in
  // this box.
  DesktopView::detach(widget);
  auto child = std::make_unique<Child>();
  child->view = std::move(view);
  child->widget = widget;
  child->item = item;
  // Showing or hiding a child can change which one is last, so the margins are worked out again.
  child->visibilityWatch = SignalConnection(
      widget, g_signal_connect(widget, "notify::visible", G_CALLBACK(onChildVisibility), this));
  applyAlignment(widget);
  gtk_box_pack_start(GTK_BOX(box_), widget, item.expands, TRUE, 0);
  children_.push_back(std::move(child));
  // Runs after the child is listed, because the child that used to be last now needs spacing after
  // it.
  layOutMargins();
}

// The spacing is kept even while the view is last or hidden, and takes effect once another shown
// child follows. A view that is not in the stack changes nothing. Adding a view again starts a new
// record, which drops its custom spacing.
void DesktopStack::setCustomSpacing(double spacing, const platform::View& after) {
  for (const auto& child : children_) {
    if (child->view.get() == &after) {
      child->spacingAfter = spacing;
    }
  }
  layOutMargins();
}

void DesktopStack::removeAllArrangedViews() {
  // The list goes first, so that nothing lays out while the children leave.
  std::vector<std::unique_ptr<Child>> children = std::move(children_);
  children_.clear();
  for (const auto& child : children) {
    // A view can outlive the stack, and the handler holds a raw pointer to the stack, so the watch
    // ends here.
    child->visibilityWatch.disconnect();
    // Skips a widget that has moved to another container in the meantime.
    if (gtk_widget_get_parent(child->widget) == box_) {
      gtk_container_remove(GTK_CONTAINER(box_), child->widget);
    }
  }
}

std::vector<std::shared_ptr<platform::View>> DesktopStack::arrangedViews() const {
  std::vector<std::shared_ptr<platform::View>> views;
  views.reserve(children_.size());
  for (const auto& child : children_) {
    views.push_back(child->view);
  }
  return views;
}

void DesktopStack::onChildVisibility(GObject*, GParamSpec*, gpointer self) {
  static_cast<DesktopStack*>(self)->layOutMargins();
}

// Margins are set from the stored values, not added to the current ones, so repeated calls give
// the same result.
void DesktopStack::layOutMargins() {
  // Hidden children take no room and no spacing, so the last shown child ends the stack.
  const Child* lastShown = nullptr;
  for (const auto& child : children_) {
    if (gtk_widget_get_visible(child->widget)) {
      lastShown = child.get();
    }
  }
  for (const auto& child : children_) {
    const platform::Insets& margins = child->item.margins;
    // In a column with spacing 8, a child with a bottom margin of 4 gets 12, or 4 if it is the
    // last one shown. A custom spacing of 0 counts as set and is not replaced by spacing_.
    const double after = child.get() == lastShown ? 0 : child->spacingAfter.value_or(spacing_);
    GtkWidget* widget = child->widget;
    gtk_widget_set_margin_top(widget, toPixels(margins.top));
    gtk_widget_set_margin_start(widget, toPixels(margins.leading));
    gtk_widget_set_margin_bottom(widget, toPixels(margins.bottom + (horizontal_ ? 0 : after)));
    gtk_widget_set_margin_end(widget, toPixels(margins.trailing + (horizontal_ ? after : 0)));
  }
}

}  // namespace wrenlight::gtk
