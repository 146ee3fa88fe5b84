#include "browser/ResizeArea.h"

namespace wrenlight {

ResizeArea::ResizeArea(platform::Widgets& widgets, platform::Cursor cursor)
    : strip_(widgets.makeDragStrip(cursor)) {
  // The handlers refer to this object; the destructor takes them back, since the strip may
  // outlive it inside a view that is still shown.
  strip_->setPressHandler([this](platform::Point location) { mouseDown(location); });
  strip_->setDragHandler([this](platform::Point location) { mouseDragged(location); });
}

ResizeArea::~ResizeArea() {
  strip_->setPressHandler({});
  strip_->setDragHandler({});
}

void ResizeArea::mouseDown(platform::Point screenLocation) {
  lastMouseLocation_ = screenLocation;
}

void ResizeArea::mouseDragged(platform::Point screenLocation) {
  if (!lastMouseLocation_) {
    return;
  }
  if (onResize_) {
    // Screen y grows downwards here; the steps are reported with y growing upwards.
    onResize_(screenLocation.x - lastMouseLocation_->x, lastMouseLocation_->y - screenLocation.y);
  }
  lastMouseLocation_ = screenLocation;
}

}  // namespace wrenlight
