#include "platform/gtk/windows/DesktopPopover.h"

#include <algorithm>
#include <cmath>

#include "platform/Callbacks.h"
#include "platform/PopoverPlacement.h"
#include "platform/gtk/app/EventFilter.h"
#include "platform/gtk/widgets/DesktopView.h"
#include "platform/gtk/widgets/Layout.h"
#include "platform/gtk/windows/Presenting.h"

namespace wrenlight::gtk {
namespace {

// How often the popover tries to take the grab back while someone else holds it.
constexpr guint kGrabRetryMilliseconds = 100;

}  // namespace

DesktopPopover::DesktopPopover() = default;

void DesktopPopover::build() {
  // With the first content or showing, not when the program starts: the first GTK window
  // loads the desktop theme, which takes longer than the tray icon takes to appear.
  if (window_) {
    return;
  }
  window_ = GObjectPtr<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  holder_ = gtk_frame_new(nullptr);
  column_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWindow* window = gtkWindow();
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_keep_above(window, TRUE);
  // A utility window takes the keyboard focus (a page in it wants typing), unlike a menu.
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_role(window, "popover");
  gtk_frame_set_shadow_type(GTK_FRAME(holder_), GTK_SHADOW_OUT);
  gtk_container_add(GTK_CONTAINER(window), holder_);
  gtk_container_add(GTK_CONTAINER(holder_), column_);
  gtk_widget_show_all(holder_);
  gtk_widget_add_events(window_.get(), GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);

  map_ = SignalConnection(window, g_signal_connect(window, "map-event", G_CALLBACK(onMap), this));
  // After GTK's own handler, which gives the key to the focused control (a field, the page) and
  // the window's bindings: Escape closes the popover only when none of them used it. A web view
  // takes every key at first and answers later: WebKit hands a key its page did not use (no
  // preventDefault, no dialog of its own to close) to the window once more, and it arrives here.
  keyPress_ = SignalConnection(
      window, g_signal_connect_after(window, "key-press-event", G_CALLBACK(onKeyPress), this));
  grabBroken_ = SignalConnection(
      window, g_signal_connect(window, "grab-broken-event", G_CALLBACK(onGrabBroken), this));
  delete_ = SignalConnection(window,
                             g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), this));
}

DesktopPopover::~DesktopPopover() {
  if (!window_) {
    return;
  }
  map_.disconnect();
  keyPress_.disconnect();
  grabBroken_.disconnect();
  delete_.disconnect();
  filter_.reset();
  if (retrySource_) {
    g_source_remove(retrySource_);
  }
  releaseGrab();
  DesktopView::detachViewDescendants(window_.get());
  gtk_widget_destroy(window_.get());
}

void DesktopPopover::setContent(std::shared_ptr<platform::View> content) {
  build();
  content_ = std::move(content);
  GtkWidget* widget = content_ ? DesktopView::widgetOf(*content_) : nullptr;
  if (!widget) {
    // What was shown stays in the window, hidden with it, for the next opening.
    return;
  }
  // Each view shown here keeps a slot of its own in the column, and only the content's slot
  // is shown. WebKit sets a web view's drawing up anew whenever the view is put into a window
  // again, and never gives back the buffers of the old set-up: taken out on every close and
  // put back on every opening, a page cost a buffer of its size in this process and more in
  // its web process each time. Hidden in its slot, the view keeps the set-up it has. A slot is
  // ours to show and hide; the view in it keeps its own visibility.
  GtkWidget* slot = gtk_widget_get_parent(widget);
  if (!slot || gtk_widget_get_parent(slot) != column_) {
    DesktopView::detach(widget);
    slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    DesktopView::markContentHolder(slot);
    gtk_box_pack_start(GTK_BOX(slot), widget, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column_), slot, TRUE, TRUE, 0);
  }
  GList* slots = gtk_container_get_children(GTK_CONTAINER(column_));
  for (GList* link = slots; link; link = link->next) {
    GtkWidget* other = GTK_WIDGET(link->data);
    if (other == slot) {
      continue;
    }
    GList* inside = gtk_container_get_children(GTK_CONTAINER(other));
    if (inside) {
      gtk_widget_hide(other);
    } else {
      // Its view went to another window, or is gone.
      gtk_container_remove(GTK_CONTAINER(column_), other);
    }
    g_list_free(inside);
  }
  g_list_free(slots);
  gtk_widget_show(slot);
  // The popover's content size is what sizes it.
  DesktopView::fromWidget(widget)->releaseFrameSize();
}

void DesktopPopover::setContentSize(platform::Size size) {
  build();
  contentSize_ = size;
  const FrameBorder border = frameBorder();
  gtk_window_resize(gtkWindow(), std::max(1, toPixels(size.width)) + border.width,
                    std::max(1, toPixels(size.height)) + border.height);
  if (shown_) {
    // Still centred below the same anchor, and still on screen.
    place();
  }
}

DesktopPopover::FrameBorder DesktopPopover::frameBorder() const {
  // What the window asks for beyond its column: the frame's lines (and any border the theme
  // gives the window). Measured rather than assumed, as the theme draws them.
  int window = 0;
  int column = 0;
  FrameBorder border;
  gtk_widget_get_preferred_width(window_.get(), &window, nullptr);
  gtk_widget_get_preferred_width(column_, &column, nullptr);
  border.width = std::max(0, window - column);
  gtk_widget_get_preferred_height(window_.get(), &window, nullptr);
  gtk_widget_get_preferred_height(column_, &column, nullptr);
  border.height = std::max(0, window - column);
  return border;
}

void DesktopPopover::place() {
  GtkWidget* window = window_.get();
  // The content size is the room inside the frame; the window is larger by the frame.
  const FrameBorder border = frameBorder();
  int width = toPixels(contentSize_.width);
  int height = toPixels(contentSize_.height);
  width = width > 0 ? width + border.width : 0;
  height = height > 0 ? height + border.height : 0;
  if (width <= 0 || height <= 0) {
    GtkRequisition natural;
    gtk_widget_get_preferred_size(window, nullptr, &natural);
    width = width > 0 ? width : natural.width;
    height = height > 0 ? height : natural.height;
  }
  const platform::Rect& anchor = anchor_.rect;
  // The monitor the anchor is on; its work area leaves out the panels.
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, toPixels(anchor.origin.x + anchor.size.width / 2),
                                       toPixels(anchor.origin.y + anchor.size.height / 2));
  GdkRectangle area{0, 0, width, height};
  if (monitor) {
    gdk_monitor_get_workarea(monitor, &area);
    // Content as large as the work area (the most the controllers ask for) would put the
    // frame's lines off screen; the content gives up those pixels instead.
    width = std::min(width, area.width);
    height = std::min(height, area.height);
  }
  const platform::PixelRect frame =
      platform::popoverFrame(anchor, width, height, {area.x, area.y, area.width, area.height});
  gtk_window_move(gtkWindow(), frame.x, frame.y);
  gtk_window_resize(gtkWindow(), std::max(1, width), std::max(1, height));
}

void DesktopPopover::show(const platform::Anchor& anchor) {
  build();
  anchor_ = anchor;
  place();
  if (shown_) {
    return;
  }
  shown_ = true;
  key_ = false;
  filter_ = std::make_unique<EventFilter>([this](GdkEvent* event) { return filterEvent(event); });
  // Kept above the others, it comes up in front; the window that has the keyboard keeps it.
  showWithoutFocus(gtkWindow());
  // The grab follows once the window is on screen (map-event); it is already when the
  // window was only hidden a moment ago and the server has not caught up yet.
  tryGrab();
}

void DesktopPopover::close() {
  closeOnRelease_ = false;
  if (!shown_) {
    return;
  }
  shown_ = false;
  key_ = false;
  if (retrySource_) {
    g_source_remove(retrySource_);
    retrySource_ = 0;
  }
  releaseGrab();
  filter_.reset();
  // The handler may let go of the popover; the GTK window is hidden first.
  gtk_widget_hide(window_.get());
  platform::callHandler(onDidClose_);
}

void DesktopPopover::makeKey() {
  if (!shown_) {
    return;
  }
  key_ = true;
  presentWindow(gtkWindow());
  if (grabbed_ && !grabbedKeyboard_) {
    // Taken again with the keyboard, so that Escape reaches the popover wherever the focus
    // would have gone.
    releaseGrab();
    tryGrab();
  }
}

void DesktopPopover::setDidCloseHandler(std::function<void()> handler) {
  onDidClose_ = std::move(handler);
}

bool DesktopPopover::isHeldOpen() const {
  bool held = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* link = windows; link && !held; link = link->next) {
    auto* window = GTK_WINDOW(link->data);
    held = gtk_window_get_transient_for(window) == gtkWindow() &&
           gtk_widget_get_visible(GTK_WIDGET(window));
  }
  g_list_free(windows);
  return held;
}

void DesktopPopover::windowMappedOrUnmapped() {
  // Any window: one that has gone may have been destroyed already, and no longer says whose
  // it was.
  if (!shown_) {
    return;
  }
  if (isHeldOpen()) {
    releaseGrab();
  } else {
    tryGrab();
  }
}

void DesktopPopover::tryGrab() {
  if (!shown_ || grabbed_ || isHeldOpen()) {
    return;
  }
  GdkWindow* gdkWindow = gtk_widget_get_window(window_.get());
  if (!gdkWindow || !gdk_window_is_viewable(gdkWindow)) {
    retryGrabLater();
    return;
  }
  GdkDisplay* display = gdk_window_get_display(gdkWindow);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  // A grab of this program's own (a page's menu) is not taken away; the popover waits
  // until it has ended.
  if (gdk_display_device_is_grabbed(display, gdk_seat_get_pointer(seat))) {
    retryGrabLater();
    return;
  }
  // Owner events: the popover's own widgets and the program's other windows receive
  // their events as usual; everything else arrives at the popover's window. The keyboard only
  // once the popover has it: until then typing goes where it went before.
  const GdkSeatCapabilities capabilities =
      key_ ? GDK_SEAT_CAPABILITY_ALL : GDK_SEAT_CAPABILITY_ALL_POINTING;
  const GdkGrabStatus status =
      gdk_seat_grab(seat, gdkWindow, capabilities, TRUE, nullptr, nullptr, nullptr, nullptr);
  if (status == GDK_GRAB_SUCCESS) {
    grabbed_ = true;
    grabbedKeyboard_ = key_;
  } else {
    // The panel may still hold the pointer from the click that opened the popover.
    retryGrabLater();
  }
}

void DesktopPopover::retryGrabLater() {
  if (retrySource_ == 0) {
    retrySource_ = g_timeout_add(kGrabRetryMilliseconds, onRetryGrab, this);
  }
}

gboolean DesktopPopover::onRetryGrab(gpointer self) {
  auto* popover = static_cast<DesktopPopover*>(self);
  popover->retrySource_ = 0;
  popover->tryGrab();
  return G_SOURCE_REMOVE;
}

void DesktopPopover::releaseGrab() {
  if (!grabbed_) {
    return;
  }
  grabbed_ = false;
  grabbedKeyboard_ = false;
  GdkDisplay* display = gtk_widget_get_display(window_.get());
  gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

bool DesktopPopover::filterEvent(GdkEvent* event) {
  if (event->type == GDK_MAP || event->type == GDK_UNMAP || event->type == GDK_DESTROY) {
    windowMappedOrUnmapped();
    return false;
  }
  if (event->type == GDK_BUTTON_RELEASE && closeOnRelease_) {
    closeOnRelease_ = false;
    close();
    return true;
  }
  if (event->type != GDK_BUTTON_PRESS || !grabbed_ || !event->button.window) {
    return false;
  }
  GdkWindow* popover = gtk_widget_get_window(window_.get());
  GdkWindow* target = gdk_window_get_toplevel(event->button.window);
  if (target == popover) {
    // A press on the popover, or (through the grab) anywhere outside the program.
    GdkRectangle frame;
    gdk_window_get_frame_extents(popover, &frame);
    const int x = static_cast<int>(std::floor(event->button.x_root));
    const int y = static_cast<int>(std::floor(event->button.y_root));
    const bool inside =
        x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
    if (inside) {
      // A click into a popover shown without the keyboard hands it the keyboard, so that
      // the field or page clicked can be typed into.
      if (!key_) {
        makeKey();
      }
      return false;
    }
    // Taken, with its release: the click only closes the popover. It closes at the release,
    // so that the grab holds until then and the panel never sees the second half of a click
    // on the tray icon (it would open the popover again).
    closeOnRelease_ = true;
    return true;
  }
  // A press in another window of the program. A dialog over everything (an alert) leaves
  // the popover open, as does a window held in front of it (a page's popup); any other window
  // closes it and gets the click too.
  gpointer data = nullptr;
  gdk_window_get_user_data(target, &data);
  if (data && GTK_IS_WINDOW(data) && gtk_window_get_modal(GTK_WINDOW(data))) {
    return false;
  }
  if (isHeldOpen()) {
    return false;
  }
  close();
  return false;
}

gboolean DesktopPopover::onMap(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<DesktopPopover*>(self)->tryGrab();
  return FALSE;
}

gboolean DesktopPopover::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  const guint modifiers =
      event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  auto* popover = static_cast<DesktopPopover*>(self);
  if (event->keyval == GDK_KEY_Escape && modifiers == 0 && !popover->isHeldOpen()) {
    popover->close();
    return TRUE;
  }
  return FALSE;
}

gboolean DesktopPopover::onGrabBroken(GtkWidget*, GdkEvent*, gpointer self) {
  auto* popover = static_cast<DesktopPopover*>(self);
  popover->grabbed_ = false;
  popover->grabbedKeyboard_ = false;
  if (popover->closeOnRelease_) {
    // The release of the closing click will not come to us any more.
    popover->closeOnRelease_ = false;
    popover->close();
    return FALSE;
  }
  // A menu of the page took the grab; take it back when the menu has gone.
  if (popover->shown_) {
    popover->retryGrabLater();
  }
  return FALSE;
}

gboolean DesktopPopover::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<DesktopPopover*>(self)->close();
  return TRUE;
}

}  // namespace wrenlight::gtk
