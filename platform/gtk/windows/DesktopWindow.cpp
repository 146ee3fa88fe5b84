#include "platform/gtk/windows/DesktopWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/Callbacks.h"
#include "platform/gtk/widgets/DesktopView.h"
#include "platform/gtk/widgets/Layout.h"
#include "platform/gtk/windows/Presenting.h"

namespace wrenlight::gtk {
DesktopWindow::DesktopWindow(platform::Rect contentRect, platform::WindowStyle style)
    : window_(GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      holder_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      style_(style),
      contentOrigin_(contentRect.origin),
      contentSize_(contentRect.size) {
  GtkWindow* window = gtkWindow();
  gtk_window_set_decorated(window, style.titled);
  gtk_window_set_deletable(window, style.closable);
  gtk_window_set_resizable(window, style.resizable);
  if (!style.resizable && !style.miniaturizable) {
    // A window of a message or two (the about window): the window manager treats it as a
    // dialog and offers neither to minimise nor to maximise it.
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  }
  // Positions given to the window are its content area's, decorations aside.
  gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);
  gtk_container_add(GTK_CONTAINER(window), holder_);
  gtk_widget_show(holder_);
  DesktopView::markContentHolder(holder_);
  gtk_window_move(window, toPixels(contentOrigin_.x), toPixels(contentOrigin_.y));
  setContentSize(contentSize_);
  DesktopView::setPlatformWindow(window, this);
  delete_ = SignalConnection(window,
                             g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), this));
  realize_ =
      SignalConnection(window, g_signal_connect(window, "realize", G_CALLBACK(onRealize), this));
}

void DesktopWindow::onRealize(GtkWidget* widget, gpointer self) {
  const platform::WindowStyle& style = static_cast<DesktopWindow*>(self)->style_;
  if (style.resizable && style.miniaturizable && style.closable) {
    return;  // the window manager's defaults: everything
  }
  // What the title bar offers and what the window manager lets the user do, from the style:
  // GTK's own hints (a fixed size, no close button) leave some window managers offering to
  // minimise and maximise a window that should not be.
  int functions = GDK_FUNC_MOVE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
  if (style.closable) {
    functions |= GDK_FUNC_CLOSE;
  }
  if (style.resizable) {
    functions |= GDK_FUNC_RESIZE | GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_RESIZEH | GDK_DECOR_MAXIMIZE;
  }
  if (style.miniaturizable) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  GdkWindow* window = gtk_widget_get_window(widget);
  gdk_window_set_functions(window, static_cast<GdkWMFunction>(functions));
  if (style.titled) {
    gdk_window_set_decorations(window, static_cast<GdkWMDecoration>(decorations));
  }
}

DesktopWindow::~DesktopWindow() {
  delete_.disconnect();
  realize_.disconnect();
  DesktopView::setPlatformWindow(gtkWindow(), nullptr);
  // The content may live on and be shown elsewhere; the window is destroyed.
  DesktopView::detachViewDescendants(window_.get());
  gtk_widget_destroy(window_.get());
}

GtkWindow* DesktopWindow::gtkWindowOf(platform::Window& window) {
  auto* desktopWindow = dynamic_cast<DesktopWindow*>(&window);
  return desktopWindow ? desktopWindow->gtkWindow() : nullptr;
}

void DesktopWindow::setTitle(std::string title) {
  title_ = std::move(title);
  gtk_window_set_title(gtkWindow(), title_.c_str());
}

void DesktopWindow::setLevel(platform::WindowLevel level) {
  level_ = level;
  gtk_window_set_keep_above(gtkWindow(), level == platform::WindowLevel::Floating);
}

void DesktopWindow::setContent(std::shared_ptr<platform::View> content) {
  if (content_) {
    if (GtkWidget* old = DesktopView::widgetOf(*content_);
        old && gtk_widget_get_parent(old) == holder_) {
      gtk_container_remove(GTK_CONTAINER(holder_), old);
    }
  }
  content_ = std::move(content);
  if (!content_) {
    return;
  }
  GtkWidget* widget = DesktopView::widgetOf(*content_);
  if (!widget) {
    return;
  }
  DesktopView::detach(widget);
  gtk_box_pack_start(GTK_BOX(holder_), widget, TRUE, TRUE, 0);
  // The window takes the content's size, and sizes it from then on.
  const platform::Size size = content_->frameSize();
  if (auto* view = dynamic_cast<DesktopView*>(content_.get())) {
    view->releaseFrameSize();
  }
  if (size.width > 0 && size.height > 0) {
    setContentSize(size);
  }
}

DesktopWindow::Decorations DesktopWindow::decorations() const {
  rememberGeometry();
  return decorations_;
}

void DesktopWindow::rememberGeometry() const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window_.get());
  if (!gdkWindow || !gtk_widget_get_mapped(window_.get())) {
    return;
  }
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdkWindow, &frame);
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gdkWindow, &x, &y);
  const int width = gdk_window_get_width(gdkWindow);
  const int height = gdk_window_get_height(gdkWindow);
  contentOrigin_ = {static_cast<double>(x), static_cast<double>(y)};
  decorations_ = {x - frame.x, y - frame.y, frame.x + frame.width - (x + width),
                  frame.y + frame.height - (y + height)};
}

platform::Rect DesktopWindow::frame() const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window_.get());
  if (gdkWindow && gtk_widget_get_mapped(window_.get())) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdkWindow, &frame);
    return {{static_cast<double>(frame.x), static_cast<double>(frame.y)},
            {static_cast<double>(frame.width), static_cast<double>(frame.height)}};
  }
  const Decorations edges = decorations_;
  return {{contentOrigin_.x - edges.left, contentOrigin_.y - edges.top},
          {contentSize_.width + edges.left + edges.right,
           contentSize_.height + edges.top + edges.bottom}};
}

void DesktopWindow::setFrame(platform::Rect frame) {
  const Decorations edges = decorations();
  contentOrigin_ = {frame.origin.x + edges.left, frame.origin.y + edges.top};
  gtk_window_move(gtkWindow(), toPixels(contentOrigin_.x), toPixels(contentOrigin_.y));
  setContentSize(
      {frame.size.width - edges.left - edges.right, frame.size.height - edges.top - edges.bottom});
}

void DesktopWindow::setContentSize(platform::Size size) {
  contentSize_ = size;
  const int width = std::max(1, toPixels(size.width));
  const int height = std::max(1, toPixels(size.height));
  if (style_.resizable) {
    gtk_window_resize(gtkWindow(), width, height);
  } else {
    // A window the user cannot resize takes the size its content asks for.
    gtk_widget_set_size_request(holder_, width, height);
  }
}

void DesktopWindow::center() {
  GdkDisplay* display = gtk_widget_get_display(window_.get());
  GdkWindow* gdkWindow = gtk_widget_get_window(window_.get());
  GdkMonitor* monitor = gdkWindow && gtk_widget_get_mapped(window_.get())
                            ? gdk_display_get_monitor_at_window(display, gdkWindow)
                            : gdk_display_get_primary_monitor(display);
  if (!monitor) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (!monitor) {
    return;
  }
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  platform::Rect current = frame();
  platform::Size size = current.size;
  if (!gtk_widget_get_mapped(window_.get())) {
    // Not shown yet, the window still grows to what its content needs at least (a row of
    // controls wider than the size it was given), and is centred at that size.
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(window_.get(), &minimum, nullptr);
    const Decorations edges = decorations_;
    size.width =
        std::max(size.width, static_cast<double>(minimum.width + edges.left + edges.right));
    size.height =
        std::max(size.height, static_cast<double>(minimum.height + edges.top + edges.bottom));
  }
  current.origin = {area.x + (area.width - size.width) / 2,
                    area.y + (area.height - size.height) / 2};
  setFrame(current);
}

void DesktopWindow::makeKeyAndOrderFront() {
  presentWindow(gtkWindow());
}

bool DesktopWindow::isVisible() const {
  return gtk_widget_get_visible(window_.get());
}

void DesktopWindow::close() {
  closeWindow();
}

void DesktopWindow::setWillCloseHandler(std::function<void()> handler) {
  onWillClose_ = std::move(handler);
}

void DesktopWindow::setTransientFor(const platform::View& owner) {
  GtkWidget* widget = DesktopView::widgetOf(owner);
  GtkWidget* toplevel = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  if (!toplevel || !GTK_IS_WINDOW(toplevel) || !gtk_widget_get_visible(toplevel)) {
    return;
  }
  GtkWindow* parent = GTK_WINDOW(toplevel);
  gtk_window_set_transient_for(gtkWindow(), parent);
  // In front of the popover and of a window kept above others means above others too: the
  // window manager keeps a transient window above its parent, but not above a layer of its
  // own.
  GdkWindow* parentWindow = gtk_widget_get_window(toplevel);
  const bool parentAbove =
      parentWindow && (gdk_window_get_state(parentWindow) & GDK_WINDOW_STATE_ABOVE);
  gtk_window_set_keep_above(gtkWindow(), parentAbove);
  if (!parentWindow) {
    return;
  }
  // Centred over the parent's frame, inside the work area of the parent's monitor.
  GdkRectangle over;
  gdk_window_get_frame_extents(parentWindow, &over);
  GdkRectangle area = over;
  if (GdkMonitor* monitor =
          gdk_display_get_monitor_at_window(gtk_widget_get_display(toplevel), parentWindow)) {
    gdk_monitor_get_workarea(monitor, &area);
  }
  const int width = toPixels(contentSize_.width);
  const int height = toPixels(contentSize_.height);
  int x = over.x + (over.width - width) / 2;
  int y = over.y + (over.height - height) / 2;
  x = std::max(area.x, std::min(x, area.x + area.width - width));
  y = std::max(area.y, std::min(y, area.y + area.height - height));
  contentOrigin_ = {static_cast<double>(x), static_cast<double>(y)};
  gtk_window_move(gtkWindow(), x, y);
}

void DesktopWindow::closeWindow() {
  rememberGeometry();
  // The handler may let go of this window; the GTK window is hidden all the same.
  auto window = GObjectPtr<GtkWidget>::retain(window_.get());
  platform::callHandler(onWillClose_);
  gtk_widget_hide(window.get());
}

gboolean DesktopWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<DesktopWindow*>(self);
  if (window->style_.closable) {
    window->closeWindow();
  }
  // The window stays; only its owner ends it.
  return TRUE;
}

}  // namespace wrenlight::gtk
