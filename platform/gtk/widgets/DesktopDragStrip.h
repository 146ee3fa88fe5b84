#pragma once

#include <functional>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A strip that shows a resize cursor and reports presses and drags of the primary button
// with the pointer's position on the screen, over a GtkEventBox. Once pressed, the drag
// goes on being reported when the pointer leaves the strip, until the release: the strip
// holds the program's grab meanwhile.
class DesktopDragStrip : public platform::DragStrip, public DesktopView {
 public:
  explicit DesktopDragStrip(platform::Cursor cursor);
  ~DesktopDragStrip() override;

  platform::Cursor cursor() const override { return cursor_; }
  void setPressHandler(std::function<void(platform::Point)> handler) override;
  void setDragHandler(std::function<void(platform::Point)> handler) override;

 private:
  static void onRealize(GtkWidget* widget, gpointer self);
  static gboolean onPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean onRelease(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean onMotion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  static void onUnmap(GtkWidget* widget, gpointer self);
  void beginDrag();
  void endDrag();

  platform::Cursor cursor_;
  bool dragging_ = false;
  bool grabbed_ = false;
  std::function<void(platform::Point)> onPress_;
  std::function<void(platform::Point)> onDrag_;
  SignalConnection realize_;
  SignalConnection press_;
  SignalConnection release_;
  SignalConnection motion_;
  SignalConnection unmap_;
};

}  // namespace wrenlight::gtk
