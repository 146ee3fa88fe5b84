#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Graphics.h"

namespace wrenlight::gtk {

// The program's pictures: the icons it ships, the desktop's symbolic icons standing for
// its symbols, and decoded image files.
class DesktopImages : public platform::Images {
 public:
  // `dataDirectory` is the program's data folder (installed, or the source tree's `data`):
  // its `icons` folder is laid out like an icon theme and is added to the theme's search
  // path, so the icons it holds are found like any other. It also sets the program's icon
  // as every window's icon.
  explicit DesktopImages(std::string dataDirectory);

  // The folder added to the icon theme's search path, for trays that look icons up
  // themselves.
  const std::string& iconThemePath() const { return iconThemePath_; }

  std::shared_ptr<platform::Image> named(std::string_view name) override;
  std::shared_ptr<platform::Image> symbol(
      platform::Symbol symbol, double pointSize = 13,
      platform::FontWeight weight = platform::FontWeight::Regular) override;
  std::shared_ptr<platform::Image> symbolNamed(
      std::string_view name, double pointSize = 13,
      platform::FontWeight weight = platform::FontWeight::Regular) override;
  std::shared_ptr<platform::Image> decode(std::string_view bytes) override;
  std::shared_ptr<platform::Image> applicationIcon() override;

 private:
  std::string iconThemePath_;
};

}  // namespace wrenlight::gtk
