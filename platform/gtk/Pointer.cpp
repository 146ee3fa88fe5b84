/*
 * Reads the position of the default seat's pointer device from GDK.
 */
#include "platform/gtk/Pointer.h"

#include <gdk/gdk.h>

namespace wrenlight::gtk {

platform::Point pointerPosition() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  // Each lookup needs the one before it, so a missing display or seat also ends as a null pointer
  // here.
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) {
    return {};
  }
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return {static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace wrenlight::gtk
