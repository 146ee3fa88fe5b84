#pragma once

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A GtkSpinner that is on screen only while it spins (and the program has not hidden it).
class DesktopSpinner : public platform::Spinner, public DesktopView {
 public:
  DesktopSpinner();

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
