#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/Graphics.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// A picture as the GTK backend keeps it: either an icon of the icon theme, by name (the
// program's symbols and shipped icons, which the theme recolours when they are symbolic),
// or decoded pixels. Its size is in the program's points, which are logical pixels.
class DesktopImage : public platform::Image {
 public:
  static std::shared_ptr<DesktopImage> fromIconName(std::string iconName, platform::Size size,
                                                    bool isTemplate);
  // Takes a reference of its own to `pixbuf`.
  static std::shared_ptr<DesktopImage> fromPixbuf(GdkPixbuf* pixbuf);

  // The folder of the program's own icons (laid out like an icon theme), added to GTK's icon
  // theme before the first icon is drawn. Not at start: the icon theme comes with GTK's
  // settings and the theme's style sheet, which take longer to read than the tray icon takes
  // to appear, and the panel looks the tray icon up itself.
  static void setProgramIconFolder(std::string folder);
  // GTK's icon theme with the program's folder in it.
  static GtkIconTheme* iconTheme();

  // The GTK backend's image behind a platform image, or null for anyone else's.
  static const DesktopImage* from(const platform::Image* image);

  platform::Size size() const override { return size_; }
  void setSize(platform::Size size) override { size_ = size; }
  bool isTemplate() const override { return template_; }
  void setTemplate(bool isTemplate) override { template_ = isTemplate; }

  // Empty for decoded pixels.
  const std::string& iconName() const { return iconName_; }
  // Null for a theme icon.
  GdkPixbuf* pixbuf() const { return pixbuf_.get(); }
  // The SVG document decoded pixels came from, empty for any other kind: a template image
  // given to a panel as a symbolic icon keeps its shape at every size and takes the panel's
  // colour.
  const std::string& svgSource() const { return svgSource_; }
  void setSvgSource(std::string svg) { svgSource_ = std::move(svg); }

  // The picture drawn into `width` x `height` device pixels, keeping its proportions. A
  // template image is drawn in `foreground` when one is given (a symbolic icon is, anyway,
  // drawn in the theme's colours). Null when the icon theme cannot draw the icon.
  GObjectPtr<GdkPixbuf> render(int width, int height, const GdkRGBA* foreground = nullptr) const;

  // Shows the picture in `image` at its size (or at `size`, when given), following the
  // widget's colour for template images and its scale factor for pixels.
  void applyTo(GtkImage* image) const { applyTo(image, size_); }
  void applyTo(GtkImage* image, platform::Size size) const;

 private:
  DesktopImage() = default;

  std::string iconName_;
  GObjectPtr<GdkPixbuf> pixbuf_;
  std::string svgSource_;
  platform::Size size_;
  bool template_ = false;
};

}  // namespace wrenlight::gtk
