#include "platform/gtk/widgets/DesktopDragStrip.h"

#include "platform/Callbacks.h"

namespace wrenlight::gtk {
namespace {

const char* cursorName(platform::Cursor cursor) {
  switch (cursor) {
    case platform::Cursor::ResizeLeftRight:
      return "ew-resize";
    case platform::Cursor::ResizeUpDown:
      return "ns-resize";
    case platform::Cursor::Arrow:
      break;
  }
  return "default";
}

}  // namespace

DesktopDragStrip::DesktopDragStrip(platform::Cursor cursor)
    : DesktopView(gtk_event_box_new()), cursor_(cursor) {
  // A window of its own (drawn transparent by the theme) carries the cursor and lets the
  // strip lie over other content and still receive the pointer.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(widget()), TRUE);
  gtk_event_box_set_above_child(GTK_EVENT_BOX(widget()), TRUE);
  gtk_widget_set_app_paintable(widget(), TRUE);
  gtk_widget_add_events(widget(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_BUTTON1_MOTION_MASK | GDK_POINTER_MOTION_MASK);
  realize_ = SignalConnection(widget(),
                              g_signal_connect(widget(), "realize", G_CALLBACK(onRealize), this));
  press_ = SignalConnection(
      widget(), g_signal_connect(widget(), "button-press-event", G_CALLBACK(onPress), this));
  release_ = SignalConnection(
      widget(), g_signal_connect(widget(), "button-release-event", G_CALLBACK(onRelease), this));
  motion_ = SignalConnection(
      widget(), g_signal_connect(widget(), "motion-notify-event", G_CALLBACK(onMotion), this));
  unmap_ =
      SignalConnection(widget(), g_signal_connect(widget(), "unmap", G_CALLBACK(onUnmap), this));
}

DesktopDragStrip::~DesktopDragStrip() {
  endDrag();
  realize_.disconnect();
  press_.disconnect();
  release_.disconnect();
  motion_.disconnect();
  unmap_.disconnect();
}

void DesktopDragStrip::setPressHandler(std::function<void(platform::Point)> handler) {
  onPress_ = std::move(handler);
}

void DesktopDragStrip::setDragHandler(std::function<void(platform::Point)> handler) {
  onDrag_ = std::move(handler);
}

void DesktopDragStrip::onRealize(GtkWidget* widget, gpointer self) {
  auto* strip = static_cast<DesktopDragStrip*>(self);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gdk_window_get_display(window), cursorName(strip->cursor_));
  gdk_window_set_cursor(window, cursor);
  if (cursor) {
    g_object_unref(cursor);
  }
}

gboolean DesktopDragStrip::onPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* strip = static_cast<DesktopDragStrip*>(self);
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) {
    return event->button == GDK_BUTTON_PRIMARY;
  }
  strip->beginDrag();
  platform::callHandler(strip->onPress_, platform::Point{event->x_root, event->y_root});
  return TRUE;
}

gboolean DesktopDragStrip::onRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* strip = static_cast<DesktopDragStrip*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) {
    strip->endDrag();
    return TRUE;
  }
  return FALSE;
}

void DesktopDragStrip::beginDrag() {
  dragging_ = true;
  // The pointer leaves the thin strip at once. While the popover holds the seat, the press
  // makes no implicit grab, so the motions would go to whatever lies under the pointer (the
  // page); within the program, this grab sends them here until the release.
  if (!grabbed_) {
    gtk_grab_add(widget());
    grabbed_ = true;
  }
}

void DesktopDragStrip::endDrag() {
  dragging_ = false;
  if (grabbed_) {
    gtk_grab_remove(widget());
    grabbed_ = false;
  }
}

void DesktopDragStrip::onUnmap(GtkWidget*, gpointer self) {
  // Its window closed or its view moved in the middle of a drag: the release will not come.
  static_cast<DesktopDragStrip*>(self)->endDrag();
}

gboolean DesktopDragStrip::onMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* strip = static_cast<DesktopDragStrip*>(self);
  if (!strip->dragging_) {
    return FALSE;
  }
  if (!(event->state & GDK_BUTTON1_MASK)) {
    // The button went up where the release did not reach the strip.
    strip->endDrag();
    return FALSE;
  }
  platform::callHandler(strip->onDrag_, platform::Point{event->x_root, event->y_root});
  return TRUE;
}

}  // namespace wrenlight::gtk
