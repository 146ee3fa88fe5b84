#pragma once

#include <gtk/gtk.h>

#include "platform/Views.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The part every GTK-backed view shares: it owns one reference to its widget and answers
// the generic View calls from it. Concrete views derive from this and their interface.
class GtkViewBase : public virtual platform::View {
 public:
  explicit GtkViewBase(GtkWidget* widget);
  ~GtkViewBase() override;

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
  platform::Window* window() const override;

  // The platform view a widget belongs to, if it was made through a GtkViewBase.
  static GtkViewBase* fromWidget(GtkWidget* widget);
  // The widget behind a platform view made by the GTK backend.
  static GtkWidget* widgetOf(const platform::View& view);

  // Marks `gtkWindow` as showing `window`, so views inside can find it; null clears it.
  static void setPlatformWindow(GtkWindow* gtkWindow, platform::Window* window);

 private:
  GObjectPtr<GtkWidget> widget_;
  std::optional<double> fixedWidth_;
  std::optional<double> fixedHeight_;
  platform::Size frameSize_;
};

}  // namespace wrenlight::gtk
