/*
 * Converts the program's sizes, alignments and margins into GTK's terms for the container views.
 */
#pragma once

#include <gtk/gtk.h>

#include <cmath>

#include "platform/Views.h"

namespace wrenlight::gtk {

// The program's points are GTK's logical pixels.
inline int toPixels(double points) {
  // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  return static_cast<int>(std::lround(points));
}

inline GtkAlign toGtkAlign(platform::Alignment alignment) {
  switch (alignment) {
    case platform::Alignment::Fill:
      return GTK_ALIGN_FILL;
    case platform::Alignment::Leading:
      return GTK_ALIGN_START;
    case platform::Alignment::Center:
      return GTK_ALIGN_CENTER;
    case platform::Alignment::Trailing:
      return GTK_ALIGN_END;
  }
  // Reached only by a value outside the enumeration.
  return GTK_ALIGN_FILL;
}

// Leading and trailing become start and end, which GTK swaps in right-to-left text.
inline void setMargins(GtkWidget* widget, const platform::Insets& margins) {
  gtk_widget_set_margin_top(widget, toPixels(margins.top));
  gtk_widget_set_margin_start(widget, toPixels(margins.leading));
  gtk_widget_set_margin_bottom(widget, toPixels(margins.bottom));
  gtk_widget_set_margin_end(widget, toPixels(margins.trailing));
}

}  // namespace wrenlight::gtk
