#pragma once

#include <memory>

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A picture over GtkImage: at its own size, or drawn into the view's fixed size when it has
// one both ways.
class DesktopImageView : public platform::ImageView, public DesktopView {
 public:
  DesktopImageView();

  void setImage(std::shared_ptr<platform::Image> image) override;
  std::shared_ptr<platform::Image> image() const override { return image_; }
  void setFixedSize(std::optional<double> width, std::optional<double> height) override;

 private:
  void showImage();

  std::shared_ptr<platform::Image> image_;
  std::optional<platform::Size> fixedSize_;
};

}  // namespace wrenlight::gtk
