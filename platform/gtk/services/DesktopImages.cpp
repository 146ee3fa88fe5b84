#include "platform/gtk/services/DesktopImages.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <utility>

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/Symbols.h"
#include "platform/gtk/services/DesktopImage.h"

namespace wrenlight::gtk {
namespace {

constexpr char kApplicationIconName[] = "wrenlight";

struct ShippedImage {
  std::string_view name;
  // The icon and the folder of the theme layout it is in.
  std::string_view iconName;
  std::string_view context;
  platform::Size size;
  bool isTemplate;
};

// The images the program refers to by name, and the icons in data/icons that draw them.
constexpr std::array<ShippedImage, 1> kShippedImages{{
    // Tray icons are drawn at the panel's size; 18 is what a menu bar item would use.
    {"AppStatusBarIcon", "wrenlight-status-symbolic", "apps", {18, 18}, true},
}};

// No picture the program shows needs more, and a file may declare any size it likes: the
// pixels of 30000 by 30000 alone would take gigabytes, from a file of a few bytes.
constexpr int kMaximumImageSide = 4096;
// Bytes go to the loader a piece at a time, so that once a file has declared too large a size
// the rest of it is not even looked at.
constexpr std::size_t kDecodeChunkBytes = 64 * 1024;

struct DecodeLimit {
  bool refused = false;
};

void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (width <= kMaximumImageSide && height <= kMaximumImageSide) {
    return;
  }
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  if (format && gdk_pixbuf_format_is_scalable(format) && width > 0 && height > 0) {
    // A drawing has no pixels of its own: it is drawn at the largest size that fits.
    const double scale = static_cast<double>(kMaximumImageSide) / std::max(width, height);
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(width * scale))),
                               std::max(1, static_cast<int>(std::lround(height * scale))));
    return;
  }
  static_cast<DecodeLimit*>(data)->refused = true;
  // Zero by zero tells the module that it is about to be closed and should allocate nothing.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

}  // namespace

DesktopImages::DesktopImages(std::string dataDirectory)
    : iconThemePath_(std::move(dataDirectory) + "/icons") {
  DesktopImage::setProgramIconFolder(iconThemePath_);
  gtk_window_set_default_icon_name(kApplicationIconName);
}

std::shared_ptr<platform::Image> DesktopImages::named(std::string_view name) {
  for (const ShippedImage& image : kShippedImages) {
    if (image.name == name) {
      const std::string iconName(image.iconName);
      // A broken installation without the icon behaves as if there were no such image. The
      // shipped icons are files of ours; asking the icon theme would load it.
      std::error_code error;
      if (!std::filesystem::is_regular_file(iconThemePath_ + "/hicolor/scalable/" +
                                                std::string(image.context) + "/" + iconName +
                                                ".svg",
                                            error)) {
        return nullptr;
      }
      return DesktopImage::fromIconName(iconName, image.size, image.isTemplate);
    }
  }
  return nullptr;
}

std::shared_ptr<platform::Image> DesktopImages::symbol(platform::Symbol symbol, double pointSize,
                                                       platform::FontWeight) {
  // Icons come in one weight; the size is what makes a symbol match the text beside it.
  return DesktopImage::fromIconName(std::string(iconNameForSymbol(symbol)), {pointSize, pointSize},
                                    true);
}

std::shared_ptr<platform::Image> DesktopImages::symbolNamed(std::string_view name, double pointSize,
                                                            platform::FontWeight) {
  std::string iconName = iconNameForSymbolName(name);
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
  DecodeLimit limit;
  // Declared last, so it is disconnected before the limit it points at and the loader go.
  SignalConnection sizePrepared(loader.get(), g_signal_connect(loader.get(), "size-prepared",
                                                               G_CALLBACK(onSizePrepared), &limit));
  GError* error = nullptr;
  bool written = true;
  for (std::size_t offset = 0; written && !limit.refused && offset < bytes.size();
       offset += kDecodeChunkBytes) {
    const std::size_t length = std::min(kDecodeChunkBytes, bytes.size() - offset);
    written = gdk_pixbuf_loader_write(
        loader.get(), reinterpret_cast<const guchar*>(bytes.data() + offset), length, &error);
  }
  // Closing is needed even after a failed write, or the loader complains when it goes.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  if (error) {
    g_error_free(error);
  }
  if (!written || !closed || limit.refused) {
    return nullptr;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // A module that takes no notice of the size it is told still gets no picture out.
  if (!pixbuf || gdk_pixbuf_get_width(pixbuf) > kMaximumImageSide ||
      gdk_pixbuf_get_height(pixbuf) > kMaximumImageSide) {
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
