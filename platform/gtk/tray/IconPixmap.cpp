/*
 * Turns pixbufs into the a(iiay) array of sized ARGB pictures that a tray icon sends over D-Bus,
 * and helps decide what to draw for it. A caller can get the scales from iconPixmapScales, draw a
 * picture at each and pass the list on, or pass a single picture and have smaller copies scaled
 * from it. Both ways filter with isPixmapImage before iconPixmapEntry, which reads the bytes
 * without checking them. samePixels tells whether a redraw changed anything.
 */
#include "platform/gtk/tray/IconPixmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {
namespace {

// Panel icon sizes hosts commonly draw at.
constexpr std::array<int, 4> kPanelSizes{16, 22, 24, 32};
// The same on screens of up to three times the usual density, for pictures drawn anew at each.
constexpr std::array<int, 8> kScaledPanelSizes{16, 22, 24, 32, 44, 48, 64, 72};

// The null test comes first, as the getters need a pixbuf. Sizes above zero also keep the aspect
// divisions below from dividing by zero.
bool isPixmapImage(GdkPixbuf* image) {
  return image && gdk_pixbuf_get_colorspace(image) == GDK_COLORSPACE_RGB &&
         gdk_pixbuf_get_bits_per_sample(image) == 8 && gdk_pixbuf_get_width(image) > 0 &&
         gdk_pixbuf_get_height(image) > 0;
}

}  // namespace

// Two nulls count as the same, one null as different. The layouts must match before the bytes are
// compared, since equal bytes in another shape are another picture.
bool samePixels(GdkPixbuf* a, GdkPixbuf* b) {
  if (!a || !b) {
    return a == b;
  }
  if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b) ||
      gdk_pixbuf_get_rowstride(a) != gdk_pixbuf_get_rowstride(b) ||
      gdk_pixbuf_get_bits_per_sample(a) != gdk_pixbuf_get_bits_per_sample(b)) {
    return false;
  }
  const gsize size = gdk_pixbuf_get_byte_length(a);
  return size == gdk_pixbuf_get_byte_length(b) &&
         std::memcmp(gdk_pixbuf_read_pixels(a), gdk_pixbuf_read_pixels(b), size) == 0;
}

// Largest first, and 1 and the screen's scale are both in the list. A longest side of 24 on a
// screen of scale 2 gives 2, 44/24, 32/24, 1, 22/24 and 16/24; 48 is left out because scale 2
// already yields it.
std::vector<double> iconPixmapScales(int longestSide, int screenScale) {
  longestSide = std::max(longestSide, 1);
  screenScale = std::max(screenScale, 1);
  std::vector<double> scales{static_cast<double>(screenScale), 1.0};
  for (int size : kScaledPanelSizes) {
    if (size < longestSide * screenScale && size != longestSide) {
      scales.push_back(static_cast<double>(size) / longestSide);
    }
  }
  std::sort(scales.begin(), scales.end(), std::greater<>());
  // On a screen of scale 1 the list starts with 1 twice; sorting has put the equal values side by
  // side for this.
  scales.erase(std::unique(scales.begin(), scales.end()), scales.end());
  return scales;
}

GVariant* iconPixmapEntry(GdkPixbuf* image) {
  const int width = gdk_pixbuf_get_width(image);
  const int height = gdk_pixbuf_get_height(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(image);
  const int rowstride = gdk_pixbuf_get_rowstride(image);
  const guint8* pixels = gdk_pixbuf_read_pixels(image);

  // GdkPixbuf keeps 8-bit RGB(A) rows without premultiplication, which is what the pixmap
  // wants too; only the channel order and the row padding differ.
  std::vector<guint8> argb(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  size_t out = 0;
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<ptrdiff_t>(y) * rowstride;
    for (int x = 0; x < width; ++x) {
      const guint8* pixel = row + static_cast<ptrdiff_t>(x) * channels;
      argb[out++] = hasAlpha ? pixel[3] : 0xff;
      argb[out++] = pixel[0];
      argb[out++] = pixel[1];
      argb[out++] = pixel[2];
    }
  }
  // The bytes are copied into the variant, so the vector may go on return. The result is floating,
  // and the tuple below takes it over.
  GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  return g_variant_new("(ii@ay)", width, height, data);
}

// Entries keep the caller's order; unsuitable pictures are skipped, so the array may come out
// empty but is still valid.
GVariant* iconPixmapVariant(const std::vector<GdkPixbuf*>& pictures) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (GdkPixbuf* picture : pictures) {
    if (isPixmapImage(picture)) {
      g_variant_builder_add_value(&builder, iconPixmapEntry(picture));
    }
  }
  return g_variant_builder_end(&builder);
}

GVariant* iconPixmapVariant(GdkPixbuf* image) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (isPixmapImage(image)) {
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    g_variant_builder_add_value(&builder, iconPixmapEntry(image));
    for (int size : kPanelSizes) {
      // Only sizes below both sides are made, so nothing is scaled up: a 64 by 32 picture gets 16,
      // 22 and 24, and the first becomes 16 by 8.
      if (size >= width || size >= height) {
        continue;
      }
      // Keep the aspect: the longer side becomes the panel size.
      const int scaledWidth = width >= height ? size : std::max(1, width * size / height);
      const int scaledHeight = height >= width ? size : std::max(1, height * size / width);
      auto scaled = GObjectPtr<GdkPixbuf>::adopt(
          gdk_pixbuf_scale_simple(image, scaledWidth, scaledHeight, GDK_INTERP_HYPER));
      if (scaled) {
        g_variant_builder_add_value(&builder, iconPixmapEntry(scaled.get()));
      }
    }
  }
  return g_variant_builder_end(&builder);
}

}  // namespace wrenlight::gtk
