#include "platform/ViewSize.h"

#include <algorithm>
#include <cmath>

#include "model/Bookmark.h"

namespace wrenlight::platform {
namespace {

double clampedSide(double wanted, double available, double fallback) {
  const double largest = std::isfinite(available) && available > 0 ? available : fallback;
  if (std::isnan(wanted)) {
    return std::min(kMinimumViewSize, largest);
  }
  // The upper bound is applied last, so that it wins over the minimum on a tiny screen.
  return std::min(std::max(wanted, kMinimumViewSize), largest);
}

}  // namespace

Size clampedViewSize(Size wanted, const Rect& workArea) {
  return {clampedSide(wanted.width, workArea.size.width, kDefaultBrowserWidth),
          clampedSide(wanted.height, workArea.size.height, kDefaultBrowserHeight)};
}

}  // namespace wrenlight::platform
