#include "platform/gtk/services/DesktopImages.h"

#include <gtk/gtk.h>

#include <array>
#include <utility>

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Symbols.h"
#include "platform/gtk/services/DesktopImage.h"

namespace wrenlight::gtk {
namespace {

constexpr char kApplicationIconName[] = "wrenlight";

struct ShippedImage {
  std::string_view name;
  std::string_view iconName;
  platform::Size size;
  bool isTemplate;
};

// The images the program refers to by name, and the icons in data/icons that draw them.
constexpr std::array<ShippedImage, 1> kShippedImages{{
    // Tray icons are drawn at the panel's size; 18 is what a menu bar item would use.
    {"AppStatusBarIcon", "wrenlight-status-symbolic", {18, 18}, true},
}};

}  // namespace

DesktopImages::DesktopImages(std::string dataDirectory)
    : iconThemePath_(std::move(dataDirectory) + "/icons") {
  if (GtkIconTheme* theme = gtk_icon_theme_get_default()) {
    gtk_icon_theme_append_search_path(theme, iconThemePath_.c_str());
  }
  gtk_window_set_default_icon_name(kApplicationIconName);
}

std::shared_ptr<platform::Image> DesktopImages::named(std::string_view name) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  for (const ShippedImage& image : kShippedImages) {
    if (image.name == name) {
      const std::string iconName(image.iconName);
      // A broken installation without the icon behaves as if there were no such image.
      if (!theme || !gtk_icon_theme_has_icon(theme, iconName.c_str())) {
        return nullptr;
      }
      return DesktopImage::fromIconName(iconName, image.size, image.isTemplate);
    }
  }
  return nullptr;
}

std::shared_ptr<platform::Image> DesktopImages::symbol(std::string_view name, double pointSize,
                                                       platform::FontWeight) {
  // Icons come in one weight; the size is what makes a symbol match the text beside it.
  std::string iconName = iconNameForSymbol(name);
  if (iconName.empty()) {
    return nullptr;
  }
  return DesktopImage::fromIconName(std::move(iconName), {pointSize, pointSize}, true);
}

std::shared_ptr<platform::Image> DesktopImages::decode(std::string_view bytes) {
  if (bytes.empty()) {
    return nullptr;
  }
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  // Closing is needed even after a failed write, or the loader complains when it goes.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  if (error) {
    g_error_free(error);
  }
  if (!written || !closed) {
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) {
    return nullptr;
  }
  std::shared_ptr<DesktopImage> image = DesktopImage::fromPixbuf(pixbuf);
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
  if (format) {
    gchar* formatName = gdk_pixbuf_format_get_name(format);
    if (formatName && std::string_view(formatName) == "svg") {
      image->setSvgSource(std::string(bytes));
    }
    g_free(formatName);
  }
  return image;
}

std::shared_ptr<platform::Image> DesktopImages::applicationIcon() {
  return DesktopImage::fromIconName(kApplicationIconName, {128, 128}, false);
}

}  // namespace wrenlight::gtk
