#include "platform/gtk/widgets/DesktopView.h"

#include <cmath>

#include "platform/gtk/widgets/Layout.h"

namespace wrenlight::gtk {
namespace {

constexpr char kViewKey[] = "wrenlight-view";
constexpr char kWindowKey[] = "wrenlight-window";
constexpr char kContentHolderKey[] = "wrenlight-content-holder";

}  // namespace

DesktopView::DesktopView(GtkWidget* widget) : widget_(GObjectPtr<GtkWidget>::retain(widget)) {
  g_object_set_data(G_OBJECT(widget), kViewKey, this);
  gtk_widget_show(widget);
}

DesktopView::~DesktopView() {
  GtkWidget* widget = widget_.get();
  if (g_object_get_data(G_OBJECT(widget), kViewKey) == this) {
    g_object_set_data(G_OBJECT(widget), kViewKey, nullptr);
  }
  // The view owned the widget: take it out of whatever still shows it, and keep the views
  // still shown inside it from being destroyed with it.
  detach(widget);
  detachViewDescendants(widget);
}

void DesktopView::detach(GtkWidget* widget) {
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
    gtk_container_remove(GTK_CONTAINER(parent), widget);
  }
}

void DesktopView::detachViewDescendants(GtkWidget* widget) {
  if (!GTK_IS_CONTAINER(widget)) {
    return;
  }
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* link = children; link; link = link->next) {
    GtkWidget* child = GTK_WIDGET(link->data);
    if (fromWidget(child)) {
      gtk_container_remove(GTK_CONTAINER(widget), child);
    } else {
      detachViewDescendants(child);
    }
  }
  g_list_free(children);
}

DesktopView* DesktopView::fromWidget(GtkWidget* widget) {
  return widget ? static_cast<DesktopView*>(g_object_get_data(G_OBJECT(widget), kViewKey))
                : nullptr;
}

GtkWidget* DesktopView::widgetOf(const platform::View& view) {
  const auto* base = dynamic_cast<const DesktopView*>(&view);
  return base ? base->widget() : nullptr;
}

void DesktopView::setPlatformWindow(GtkWindow* gtkWindow, platform::Window* window) {
  g_object_set_data(G_OBJECT(gtkWindow), kWindowKey, window);
}

void DesktopView::setFixedSize(std::optional<double> width, std::optional<double> height) {
  fixedWidth_ = width;
  fixedHeight_ = height;
  gtk_widget_set_size_request(widget(), width ? toPixels(*width) : -1,
                              height ? toPixels(*height) : -1);
}

platform::Size DesktopView::frameSize() const {
  if (!gtk_widget_get_mapped(widget())) {
    return frameSize_;
  }
  // The size last given stands until the view has been laid out at it: read back in between,
  // the old allocation would undo the steps of a drag that the window has not taken yet.
  if (pendingFrameSize_) {
    return *pendingFrameSize_;
  }
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget(), &allocation);
  return {static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
}

void DesktopView::setFrameSize(platform::Size size) {
  frameSize_ = size;
  if (!sizeAllocate_) {
    sizeAllocate_ = SignalConnection(
        widget(), g_signal_connect(widget(), "size-allocate", G_CALLBACK(onSizeAllocate), this));
  }
  pendingFrameSize_ = size;
  if (!fixedWidth_ && !fixedHeight_ && !isWindowContent()) {
    gtk_widget_set_size_request(widget(), toPixels(size.width), toPixels(size.height));
  }
}

void DesktopView::onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self) {
  auto* view = static_cast<DesktopView*>(self);
  if (view->pendingFrameSize_ && toPixels(view->pendingFrameSize_->width) == allocation->width &&
      toPixels(view->pendingFrameSize_->height) == allocation->height) {
    // Laid out as asked: from now on the allocation is the view's size again, also when the
    // user resizes the window by its own frame.
    view->pendingFrameSize_.reset();
  }
}

void DesktopView::markContentHolder(GtkWidget* holder) {
  g_object_set_data(G_OBJECT(holder), kContentHolderKey, GINT_TO_POINTER(1));
}

bool DesktopView::isWindowContent() const {
  GtkWidget* parent = gtk_widget_get_parent(widget());
  return parent && g_object_get_data(G_OBJECT(parent), kContentHolderKey) != nullptr;
}

void DesktopView::releaseFrameSize() {
  if (!fixedWidth_ && !fixedHeight_) {
    gtk_widget_set_size_request(widget(), -1, -1);
  }
}

void DesktopView::setHidden(bool hidden) {
  gtk_widget_set_visible(widget(), !hidden);
}

bool DesktopView::isHidden() const {
  return !gtk_widget_get_visible(widget());
}

void DesktopView::setEnabled(bool enabled) {
  gtk_widget_set_sensitive(widget(), enabled);
}

bool DesktopView::isEnabled() const {
  return gtk_widget_get_sensitive(widget());
}

void DesktopView::setToolTip(std::string toolTip) {
  gtk_widget_set_tooltip_text(widget(), toolTip.empty() ? nullptr : toolTip.c_str());
}

std::string DesktopView::toolTip() const {
  gchar* text = gtk_widget_get_tooltip_text(widget());
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

void DesktopView::setAccessibleName(std::string name) {
  // The name ATK hands to screen readers over AT-SPI. Without one, GTK names the widget by
  // what it shows (a label's text, a button's label).
  if (!name.empty()) {
    atk_object_set_name(gtk_widget_get_accessible(widget()), name.c_str());
  }
  accessibleName_ = std::move(name);
}

std::string DesktopView::accessibleName() const {
  return accessibleName_;
}

platform::Window* DesktopView::window() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget());
  if (!toplevel || !gtk_widget_is_toplevel(toplevel)) {
    return nullptr;
  }
  return static_cast<platform::Window*>(g_object_get_data(G_OBJECT(toplevel), kWindowKey));
}

}  // namespace wrenlight::gtk
