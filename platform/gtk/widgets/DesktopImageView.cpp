#include "platform/gtk/widgets/DesktopImageView.h"

#include "platform/gtk/services/DesktopImage.h"

namespace wrenlight::gtk {

DesktopImageView::DesktopImageView() : DesktopView(gtk_image_new()) {}

void DesktopImageView::setImage(std::shared_ptr<platform::Image> image) {
  image_ = std::move(image);
  showImage();
}

void DesktopImageView::setFixedSize(std::optional<double> width, std::optional<double> height) {
  DesktopView::setFixedSize(width, height);
  fixedSize_ = width && height ? std::optional(platform::Size{*width, *height}) : std::nullopt;
  showImage();
}

void DesktopImageView::showImage() {
  const DesktopImage* picture = DesktopImage::from(image_.get());
  if (!picture) {
    gtk_image_clear(GTK_IMAGE(widget()));
    return;
  }
  // A picture larger than the view would ask for more room than the view was given.
  picture->applyTo(GTK_IMAGE(widget()), fixedSize_.value_or(picture->size()));
}

}  // namespace wrenlight::gtk
