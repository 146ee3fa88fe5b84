#pragma once

#include <memory>

#include "platform/Views.h"
#include "platform/gtk/widgets/DesktopView.h"

namespace wrenlight::gtk {

// A picture at its own size, over GtkImage.
class DesktopImageView : public platform::ImageView, public DesktopView {
 public:
  DesktopImageView();

  void setImage(std::shared_ptr<platform::Image> image) override;
  std::shared_ptr<platform::Image> image() const override { return image_; }

 private:
  std::shared_ptr<platform::Image> image_;
};

}  // namespace wrenlight::gtk
