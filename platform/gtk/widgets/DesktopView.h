#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The part every GTK-backed view shares: it owns one reference to its widget and answers
// the generic View calls from it. Concrete views derive from this and their interface.
class DesktopView : public virtual platform::View {
 public:
  explicit DesktopView(GtkWidget* widget);
  ~DesktopView() override;

  GtkWidget* widget() const { return widget_.get(); }

  void setFixedSize(std::optional<double> width, std::optional<double> height) override;
  platform::Size frameSize() const override;
  void setFrameSize(platform::Size size) override;
  void setHidden(bool hidden) override;
  bool isHidden() const override;
  void setEnabled(bool enabled) override;
  bool isEnabled() const override;
  void setToolTip(std::string toolTip) override;
  std::string toolTip() const override;
  void setAccessibleName(std::string name) override;
  std::string accessibleName() const override;
  platform::Window* window() const override;

  // For the content of a window or popover, which the window sizes: the frame size given
  // to the view stops being a minimum (a fixed size stays), so the window can shrink.
  void releaseFrameSize();
  // Marks `holder` as the box a window or popover shows its content in: a view in it is sized
  // by the window, so a frame size given to it asks the toolkit for nothing.
  static void markContentHolder(GtkWidget* holder);

  // The platform view a widget belongs to, if it was made through a DesktopView.
  static DesktopView* fromWidget(GtkWidget* widget);
  // The widget behind a platform view made by the GTK backend.
  static GtkWidget* widgetOf(const platform::View& view);

  // Marks `gtkWindow` as showing `window`, so views inside can find it; null clears it.
  static void setPlatformWindow(GtkWindow* gtkWindow, platform::Window* window);

  // Takes `widget` out of whatever container shows it now, so that it can be shown
  // elsewhere (a view shows in one place at a time).
  static void detach(GtkWidget* widget);
  // Takes the widgets of views out of `widget` and everything inside it. A GTK container
  // destroys its children when it goes, and views living on elsewhere must keep theirs, so
  // anything that drops the last reference to a container (a window, a table row, a view)
  // calls this first.
  static void detachViewDescendants(GtkWidget* widget);

 private:
  static void onSizeAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  bool isWindowContent() const;

  GObjectPtr<GtkWidget> widget_;
  std::optional<double> fixedWidth_;
  std::optional<double> fixedHeight_;
  platform::Size frameSize_;
  // A frame size given while the view is on screen and not yet laid out at it: the window
  // manager answers a resize a little later, and a drag asks again before then.
  std::optional<platform::Size> pendingFrameSize_;
  std::string accessibleName_;
  SignalConnection sizeAllocate_;
};

}  // namespace wrenlight::gtk
