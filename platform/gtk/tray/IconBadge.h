#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/Graphics.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// The badge's fill: a strong red, which reads on light and dark panels alike and is what
// people know an unread count by; the text on it is white.
inline constexpr double kBadgeRed[3] = {0.878, 0.106, 0.141};
// Parts of the picture's shorter side: a count's circle is large enough for a digit to read
// at a panel's 16 pixels, and leaves most of the icon to be seen; a dot only large enough to
// be seen.
inline constexpr double kBadgeCountDiameter = 0.55;
inline constexpr double kBadgeDotDiameter = 0.4;

// A copy of `picture` with `badge` on its lower right corner: a filled circle (a rounded bar
// when the text is wider than the circle) with the text in it, or a smaller plain dot without
// text, cut out of the picture by a thin transparent ring so that it stands apart from the
// icon under it. `scale` is the picture's pixels per point: the ring keeps its width in points.
// Null when `picture` is null.
GObjectPtr<GdkPixbuf> withBadge(GdkPixbuf* picture, const platform::Badge& badge, double scale = 1);

}  // namespace wrenlight::gtk
