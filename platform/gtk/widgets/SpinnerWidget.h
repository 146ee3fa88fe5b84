#pragma once

#include "platform/Views.h"
#include "platform/gtk/widgets/GtkViewBase.h"

namespace wrenlight::gtk {

// A GtkSpinner that is on screen only while it spins (and the program has not hidden it).
class SpinnerWidget : public platform::Spinner, public GtkViewBase {
 public:
  SpinnerWidget();

  void startAnimation() override;
  void stopAnimation() override;
  bool isAnimating() const override { return animating_; }

  void setHidden(bool hidden) override;
  bool isHidden() const override { return hidden_; }

 private:
  void updateVisibility();

  bool animating_ = false;
  bool hidden_ = false;
};

}  // namespace wrenlight::gtk
