#pragma once

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A thin line. It runs across the stack it is put in (a stack turns it), horizontal
// otherwise.
class DesktopSeparator : public platform::Separator, public DesktopView {
 public:
  DesktopSeparator();
  void setOrientation(GtkOrientation orientation);
};

}  // namespace wrenlight::gtk
