#include "platform/gtk/widgets/DesktopImageView.h"

#include "platform/gtk/services/DesktopImage.h"

namespace wrenlight::gtk {

DesktopImageView::DesktopImageView() : DesktopView(gtk_image_new()) {}

void DesktopImageView::setImage(std::shared_ptr<platform::Image> image) {
  image_ = std::move(image);
  if (const DesktopImage* picture = DesktopImage::from(image_.get())) {
    picture->applyTo(GTK_IMAGE(widget()));
  } else {
    gtk_image_clear(GTK_IMAGE(widget()));
  }
}

}  // namespace wrenlight::gtk
