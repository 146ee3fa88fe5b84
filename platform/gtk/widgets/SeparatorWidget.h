#pragma once

#include "platform/Views.h"
#include "platform/gtk/widgets/GtkViewBase.h"

namespace wrenlight::gtk {

// A thin line. It runs across the stack it is put in (a stack turns it), horizontal
// otherwise.
class SeparatorWidget : public platform::Separator, public GtkViewBase {
 public:
  SeparatorWidget();
  void setOrientation(GtkOrientation orientation);
};

}  // namespace wrenlight::gtk
