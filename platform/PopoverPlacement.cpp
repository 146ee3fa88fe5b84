/*
 * Rounds the anchor to whole pixels, then settles x and y separately against the work area.
 */
#include "platform/PopoverPlacement.h"

#include <algorithm>
#include <cmath>

namespace wrenlight::platform {

namespace {

int pixels(double points) {
  return static_cast<int>(std::lround(points));
}

}  // namespace

PixelRect popoverFrame(const Rect& anchor, int width, int height, const PixelRect& workArea) {
  const int centreX = pixels(anchor.origin.x + anchor.size.width / 2);
  const int top = pixels(anchor.origin.y);
  const int bottom = pixels(anchor.origin.y + anchor.size.height);

  int x = centreX - width / 2;
  // Applying the left bound last keeps a too wide popover's left edge visible.
  x = std::max(workArea.x, std::min(x, workArea.x + workArea.width - width));
  int y = bottom;
  if (y + height > workArea.y + workArea.height) {
    y = top - height;
    if (y < workArea.y) {
      y = workArea.y + workArea.height - height;
    }
  }
  // A popover taller than the work area overflows at the bottom, not the top.
  y = std::max(y, workArea.y);
  return PixelRect{x, y, width, height};
}

}  // namespace wrenlight::platform
