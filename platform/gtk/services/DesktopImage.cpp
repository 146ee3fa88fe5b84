/*
 * Turns a picture, held either as an icon theme name or as decoded pixels, into pixels of a
 * requested size or into the content of a GtkImage. Pixels are redrawn from their SVG text when
 * there is some, else scaled, and then tinted if the picture is a template. Names are resolved
 * through the icon theme: render() loads the icon itself, while applyTo() leaves name and drawing
 * to GTK. Both go through iconTheme(), which adds the program's folder to the search path, so
 * setProgramIconFolder() has to come before the first icon is looked up.
 */
#include "platform/gtk/services/DesktopImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/gtk/services/DesktopLogSink.h"

namespace wrenlight::gtk {
namespace {

// Rounds to the nearest pixel but not below one: a 1000 by 10 picture fitted into 16 by 16 has a
// height of 0.16, which would round to 0, a size no pixbuf can have.
int toPixels(double points) {
  return std::max(1, static_cast<int>(std::lround(points)));
}

// The whole picture scaled to fit into the box, keeping its proportions.
GObjectPtr<GdkPixbuf> scaledToFit(GdkPixbuf* source, int width, int height) {
  const int sourceWidth = gdk_pixbuf_get_width(source);
  const int sourceHeight = gdk_pixbuf_get_height(source);
  // At the right size the result is the source itself with one more reference, not a copy, so
  // callers must not write into it.
  if (sourceWidth == width && sourceHeight == height) {
    return GObjectPtr<GdkPixbuf>::retain(source);
  }
  // The smaller ratio wins, so neither side leaves the box: 200 by 100 into 50 by 50 gives
  // min(0.25, 0.5), hence 50 by 25.
  const double scale = std::min(static_cast<double>(width) / sourceWidth,
                                static_cast<double>(height) / sourceHeight);
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_scale_simple(
      source, toPixels(sourceWidth * scale), toPixels(sourceHeight * scale), GDK_INTERP_HYPER));
}

// The drawing `svg` drawn anew at the size `source` has when fitted into the box: sharp at any
// size, where the pixels decoded at the size the file declares would be scaled up. Null when it
// cannot be drawn.
GObjectPtr<GdkPixbuf> svgToFit(const std::string& svg, GdkPixbuf* source, int width, int height) {
  const double scale = std::min(static_cast<double>(width) / gdk_pixbuf_get_width(source),
                                static_cast<double>(height) / gdk_pixbuf_get_height(source));
  // Null when gdk-pixbuf has no SVG module; render() then falls back to scaling the decoded
  // pixels.
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("svg", nullptr));
  if (!loader) {
    return {};
  }
  // The size has to be set before any bytes are written, since the loader settles it while reading
  // them.
  gdk_pixbuf_loader_set_size(loader.get(), toPixels(gdk_pixbuf_get_width(source) * scale),
                             toPixels(gdk_pixbuf_get_height(source) * scale));
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(svg.data()), svg.size(), nullptr);
  // Closed even after a failed write, as a loader must be before its last reference goes. Closing
  // also finishes the drawing, so the pixbuf is fetched afterwards.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* drawn = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return drawn ? GObjectPtr<GdkPixbuf>::retain(drawn) : GObjectPtr<GdkPixbuf>{};
}

// A template picture keeps only its shape: every pixel takes the colour, keeping its alpha.
GObjectPtr<GdkPixbuf> tinted(GdkPixbuf* source, const GdkRGBA& color) {
  // This makes a new four-channel pixbuf even if the source has alpha already, so the loop below
  // can write to it without changing the picture the image keeps.
  auto result = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(source, FALSE, 0, 0, 0));
  if (!result) {
    return result;
  }
  const int width = gdk_pixbuf_get_width(result.get());
  const int height = gdk_pixbuf_get_height(result.get());
  // Rows may be padded at the end, so each row starts at a multiple of the stride and not of width
  // * 4.
  const int stride = gdk_pixbuf_get_rowstride(result.get());
  guchar* pixels = gdk_pixbuf_get_pixels(result.get());
  const auto channel = [](double value) {
    return static_cast<guchar>(std::clamp(std::lround(value * 255), 0L, 255L));
  };
  for (int y = 0; y < height; ++y) {
    guchar* pixel = pixels + y * stride;
    for (int x = 0; x < width; ++x, pixel += 4) {
      pixel[0] = channel(color.red);
      pixel[1] = channel(color.green);
      pixel[2] = channel(color.blue);
      // The two alphas multiply: a pixel of 200 under a colour of alpha 0.5 becomes 100, and a
      // transparent one stays at 0.
      pixel[3] = static_cast<guchar>(std::lround(pixel[3] * color.alpha));
    }
  }
  return result;
}

std::string& programIconFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void DesktopImage::setProgramIconFolder(std::string folder) {
  programIconFolder() = std::move(folder);
}

GtkIconTheme* DesktopImage::iconTheme() {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  // Set once the folder has been dealt with, after which a different folder has no effect. While
  // the folder is empty or there is no default theme it stays false, and the next call tries
  // again.
  static bool added = false;
  if (theme && !added && !programIconFolder().empty()) {
    added = true;
    // Installed under /usr or /usr/local, the folder is one the theme searches already; a
    // second entry would only have every theme in it read twice.
    gchar** folders = nullptr;
    gint count = 0;
    gtk_icon_theme_get_search_path(theme, &folders, &count);
    bool searched = false;
    for (gint i = 0; i < count && !searched; ++i) {
      // Compared as text without touching the disk, after normalising: "/usr/share/./icons" equals
      // "/usr/share/icons".
      searched = std::filesystem::path(folders[i]).lexically_normal() ==
                 std::filesystem::path(programIconFolder()).lexically_normal();
    }
    g_strfreev(folders);
    if (!searched) {
      gtk_icon_theme_append_search_path(theme, programIconFolder().c_str());
    }
  }
  return theme;
}

std::shared_ptr<DesktopImage> DesktopImage::fromIconName(std::string iconName, platform::Size size,
                                                         bool isTemplate) {
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<DesktopImage> image(new DesktopImage());
  image->iconName_ = std::move(iconName);
  image->size_ = size;
  image->template_ = isTemplate;
  return image;
}

std::shared_ptr<DesktopImage> DesktopImage::fromPixbuf(GdkPixbuf* pixbuf) {
  std::shared_ptr<DesktopImage> image(new DesktopImage());
  image->pixbuf_ = GObjectPtr<GdkPixbuf>::retain(pixbuf);
  // One point per pixel to begin with, until setSize() says otherwise; `pixbuf` must not be null.
  image->size_ = {static_cast<double>(gdk_pixbuf_get_width(pixbuf)),
                  static_cast<double>(gdk_pixbuf_get_height(pixbuf))};
  return image;
}

const DesktopImage* DesktopImage::from(const platform::Image* image) {
  return dynamic_cast<const DesktopImage*>(image);
}

GObjectPtr<GdkPixbuf> DesktopImage::render(int width, int height, const GdkRGBA* foreground) const {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (pixbuf_) {
    GObjectPtr<GdkPixbuf> scaled;
    if (!svgSource_.empty()) {
      scaled = svgToFit(svgSource_, pixbuf_.get(), width, height);
    }
    if (!scaled) {
      scaled = scaledToFit(pixbuf_.get(), width, height);
    }
    if (scaled && template_ && foreground) {
      return tinted(scaled.get(), *foreground);
    }
    return scaled;
  }
  GtkIconTheme* theme = iconTheme();
  if (!theme) {
    return {};
  }
  // Icons are asked for by a single size, so the shorter side is used to stay inside the box: 32
  // by 16 asks for 16.
  auto info = GObjectPtr<GtkIconInfo>::adopt(gtk_icon_theme_lookup_icon(
      theme, iconName_.c_str(), std::min(width, height), GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!info) {
    return {};
  }
  GError* error = nullptr;
  GdkPixbuf* loaded = nullptr;
  if (template_ && foreground) {
    loaded = gtk_icon_info_load_symbolic(info.get(), foreground, nullptr, nullptr, nullptr, nullptr,
                                         &error);
  } else {
    loaded = gtk_icon_info_load_icon(info.get(), &error);
  }
  // After an error `loaded` is still null, so the caller gets an empty result.
  if (error) {
    logDebug("Cannot draw the icon " + iconName_ + ": " + error->message);
    g_error_free(error);
  }
  return GObjectPtr<GdkPixbuf>::adopt(loaded);
}

void DesktopImage::applyTo(GtkImage* image, platform::Size size) const {
  // iconTheme() is called for its effect, so that the program's folder is in the search path when
  // GTK looks up the name.
  if (!pixbuf_) {
    // The theme draws the icon, so a symbolic one follows the widget's colour and state.
    iconTheme();
    gtk_image_set_from_icon_name(image, iconName_.c_str(), GTK_ICON_SIZE_BUTTON);
    // The pixel size overrides the size class given above; the longer side counts, so 18 by 12
    // points gives 18.
    gtk_image_set_pixel_size(image, toPixels(std::max(size.width, size.height)));
    return;
  }
  GtkWidget* widget = GTK_WIDGET(image);
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget));
  GdkRGBA color{};
  if (template_) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    // The colour is read at this moment and goes into the pixels; a later change of style shows
    // after another applyTo().
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &color);
  }
  // Points are rounded before scaling, so the box is a whole number of logical pixels: 16.4 points
  // at scale 2 gives 32, not 33.
  GObjectPtr<GdkPixbuf> pixels = render(toPixels(size.width) * scale, toPixels(size.height) * scale,
                                        template_ ? &color : nullptr);
  if (!pixels) {
    gtk_image_clear(image);
    return;
  }
  // A surface with the widget's scale keeps the picture sharp on high-density screens.
  cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(pixels.get(), scale, nullptr);
  gtk_image_set_from_surface(image, surface);
  // The GtkImage holds its own reference to the surface.
  cairo_surface_destroy(surface);
}

}  // namespace wrenlight::gtk
