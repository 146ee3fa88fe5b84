#pragma once

#include "platform/Geometry.h"

namespace wrenlight::platform {

// The smallest width and height a browser view is shown at, and what the resize strips stop
// at.
inline constexpr double kMinimumViewSize = 320;

// The size a browser view is shown at when `wanted` is asked for on a desktop whose work area
// is `workArea`: each side at least 320 points and at most the work area's, so that no stored
// or dragged size makes a window the screen cannot hold (and a web process that paints it).
// An infinite side takes the nearer bound; one that is not a number at all takes 320. Where
// the work area is narrower or lower than 320 points, the work area wins: a view larger than
// the screen cannot be seen whole or dragged smaller again. Where the desktop tells no work
// area (an empty or not finite one), the default browser size is the largest: nothing says
// that more would fit.
Size clampedViewSize(Size wanted, const Rect& workArea);

}  // namespace wrenlight::platform
