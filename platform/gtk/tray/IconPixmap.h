#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <vector>

namespace wrenlight::gtk {

// An image as a StatusNotifierItem pixmap list, type a(iiay): each entry is width, height
// and ARGB32 pixels in network byte order, not premultiplied. The image is given at its own
// size and at the smaller panel sizes below it, so a host need not scale it down itself
// (some pick the entry nearest their size, others the largest). A floating reference; an
// empty list when there is no image.
GVariant* iconPixmapVariant(GdkPixbuf* image);

// The same for one picture drawn anew at each size it is given at (see iconPixmapScales),
// largest first: each at its own size only.
GVariant* iconPixmapVariant(const std::vector<GdkPixbuf*>& pictures);

// The same for one image at its size only.
GVariant* iconPixmapEntry(GdkPixbuf* image);

// The scales a picture `longestSide` pixels long at scale 1 is drawn at for a tray, largest
// first: the screen's `screenScale`, so that a panel on a high-density screen gets its real
// pixels; 1, for hosts that draw at the usual density; and the scales that make the longer side
// one of the panel sizes between, for hosts that take the entry nearest their size instead of
// scaling the largest one down. A host that scales the largest entry down (xfce4-panel) thus
// never gets more than the screen needs.
std::vector<double> iconPixmapScales(int longestSide, int screenScale);

// Whether the two hold the same pixels (null only equals null).
bool samePixels(GdkPixbuf* a, GdkPixbuf* b);

}  // namespace wrenlight::gtk
