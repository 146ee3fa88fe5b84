#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

namespace wrenlight::gtk {

// An image as a StatusNotifierItem pixmap list, type a(iiay): each entry is width, height
// and ARGB32 pixels in network byte order, not premultiplied. The image is given at its own
// size and at the smaller panel sizes below it, so a host need not scale it down itself
// (some pick the entry nearest their size, others the largest). A floating reference; an
// empty list when there is no image.
GVariant* iconPixmapVariant(GdkPixbuf* image);

// The same for one image at its size only.
GVariant* iconPixmapEntry(GdkPixbuf* image);

}  // namespace wrenlight::gtk
