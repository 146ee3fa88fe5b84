#pragma once

#include "platform/Geometry.h"

namespace wrenlight::platform {

// A rectangle in whole screen pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where a popover of `width` by `height` pixels hangs from `anchor` (the tray icon, or the
// point the panel says was clicked) on a monitor whose work area is `workArea`: its top edge
// at the anchor's bottom, centred on the anchor and moved sideways to stay inside the work
// area. Where there is no room below (a panel at the bottom of the screen) it hangs above the
// anchor instead, and where there is no room above either it sits at the bottom of the work
// area; it never starts above the work area's top.
PixelRect popoverFrame(const Rect& anchor, int width, int height, const PixelRect& workArea);

}  // namespace wrenlight::platform
