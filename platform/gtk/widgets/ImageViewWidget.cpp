/*
 * Shows a platform image in a GtkImage and holds on to the image it was last given.
 */
#include "platform/gtk/widgets/ImageViewWidget.h"

#include "platform/gtk/services/DesktopImage.h"

namespace wrenlight::gtk {

ImageViewWidget::ImageViewWidget() : GtkViewBase(gtk_image_new()) {}

void ImageViewWidget::setImage(std::shared_ptr<platform::Image> image) {
  image_ = std::move(image);
  if (const DesktopImage* picture = DesktopImage::from(image_.get())) {
    picture->applyTo(GTK_IMAGE(widget()));
  } else {
    // Reached for a null image, so setting null empties the view.
    gtk_image_clear(GTK_IMAGE(widget()));
  }
}

}  // namespace wrenlight::gtk
