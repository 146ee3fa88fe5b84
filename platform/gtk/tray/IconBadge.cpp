/*
 * Paints a count or a plain dot onto a copy of a picture by way of an off-screen cairo surface.
 * The badge is sized from the picture's shorter side, and its text is laid out before anything is
 * drawn, because the bar's width depends on the ink. Drawing then goes in a fixed order: picture,
 * cleared ring, red bar, text. The layout that was measured is the one drawn, so text and bar
 * agree.
 */
#include "platform/gtk/tray/IconBadge.h"

#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace wrenlight::gtk {
namespace {

// The text's height within the circle, and the room beside a text wider than the circle.
constexpr double kTextHeight = 0.75;
constexpr double kTextPadding = 0.12;
// The transparent ring between the badge and the picture, in points.
constexpr double kRing = 1.0;

struct Measured {
  GObjectPtr<PangoLayout> layout;
  // The ink, not the line: digits sit centred in the circle, not their line's leading.
  PangoRectangle ink{};
};

Measured measureText(const std::string& text, double pixelHeight) {
  PangoFontMap* fontMap = pango_cairo_font_map_get_default();
  // The layout keeps its own reference to the context, so it stays usable after this one is
  // released on return.
  auto context = GObjectPtr<PangoContext>::adopt(pango_font_map_create_context(fontMap));
  Measured measured;
  measured.layout = GObjectPtr<PangoLayout>::adopt(pango_layout_new(context.get()));
  pango_layout_set_text(measured.layout.get(), text.c_str(), -1);
  PangoFontDescription* description = pango_font_description_from_string("Sans Bold");
  // An absolute size is in device units, so no font resolution enters: a circle of 13 pixels gets
  // text of 9.75.
  pango_font_description_set_absolute_size(description, pixelHeight * PANGO_SCALE);
  pango_layout_set_font_description(measured.layout.get(), description);
  pango_font_description_free(description);
  pango_layout_get_pixel_extents(measured.layout.get(), &measured.ink, nullptr);
  return measured;
}

// Two half circles; cairo joins them with the lower edge, and closing the path adds the upper one.
// With width equal to height this is a full circle.
void roundedBar(cairo_t* cr, double x, double y, double width, double height) {
  const double radius = height / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - radius, y + radius, radius, -G_PI / 2, G_PI / 2);
  cairo_arc(cr, x + radius, y + radius, radius, G_PI / 2, 3 * G_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

GObjectPtr<GdkPixbuf> withBadge(GdkPixbuf* picture, const platform::Badge& badge, double scale) {
  if (!picture) {
    return {};
  }
  const int width = gdk_pixbuf_get_width(picture);
  const int height = gdk_pixbuf_get_height(picture);
  const double side = std::min(width, height);
  const bool isDot = badge.text.empty();
  const double diameter = std::round(side * (isDot ? kBadgeDotDiameter : kBadgeCountDiameter));

  Measured text;
  double barWidth = diameter;
  if (!isDot) {
    text = measureText(badge.text, diameter * kTextHeight);
    // In a 24 pixel square the circle is 13 across; ink 12 wide with 2 on either side makes a bar
    // of 16, placed at x = 8, y = 11.
    barWidth =
        std::min(static_cast<double>(width),
                 std::max(diameter, text.ink.width + 2 * std::round(diameter * kTextPadding)));
  }
  const double x = width - barWidth;
  const double y = height - diameter;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gdk_cairo_set_source_pixbuf(cr, picture, 0, 0);
  cairo_paint(cr);
  // The ring: the picture under and just around the badge is cleared.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  const double ring = kRing * scale;
  roundedBar(cr, x - ring, y - ring, barWidth + 2 * ring, diameter + 2 * ring);
  cairo_fill(cr);
  // Without this the bar and the text would clear pixels too, instead of painting them.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgb(cr, kBadgeRed[0], kBadgeRed[1], kBadgeRed[2]);
  roundedBar(cr, x, y, barWidth, diameter);
  cairo_fill(cr);
  if (!isDot) {
    const PangoRectangle& ink = text.ink;
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The ink starts at an offset from the layout's origin, so that offset is taken off to centre
    // what is seen.
    cairo_move_to(cr, x + (barWidth - ink.width) / 2.0 - ink.x,
                  y + (diameter - ink.height) / 2.0 - ink.y);
    pango_cairo_show_layout(cr, text.layout.get());
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  auto result =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_get_from_surface(surface, 0, 0, width, height));
  cairo_surface_destroy(surface);
  return result;
}

}  // namespace wrenlight::gtk
