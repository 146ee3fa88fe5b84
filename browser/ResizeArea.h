#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/Views.h"

namespace wrenlight {

// A thin strip along an edge of a browser view that turns drags into size steps. The steps
// are measured on the screen, not in the strip, so they stay right while the strip itself
// moves with the growing view.
class ResizeArea {
 public:
  ResizeArea(platform::Widgets& widgets, platform::Cursor cursor);
  ~ResizeArea();
  ResizeArea(const ResizeArea&) = delete;
  ResizeArea& operator=(const ResizeArea&) = delete;

  const std::shared_ptr<platform::DragStrip>& view() const { return strip_; }
  platform::Cursor cursor() const { return strip_->cursor(); }

  // Told (dx, dy) for each drag step, in points, with y growing upwards as on a classic
  // desktop: dragging down gives a negative dy.
  void setOnResize(std::function<void(double dx, double dy)> onResize) {
    onResize_ = std::move(onResize);
  }
  const std::optional<platform::Point>& lastMouseLocation() const { return lastMouseLocation_; }

 private:
  void mouseDown(platform::Point screenLocation);
  void mouseDragged(platform::Point screenLocation);

  std::shared_ptr<platform::DragStrip> strip_;
  std::function<void(double dx, double dy)> onResize_;
  std::optional<platform::Point> lastMouseLocation_;
};

}  // namespace wrenlight
