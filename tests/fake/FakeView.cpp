/*
 * Keeps each fake view linked to the one host that shows it, and answers questions about its
 * surroundings by climbing those links. A container passes window and popover lookups on to its
 * own host until a window or popover answers. The links do not own anything: a host keeps its
 * views itself, and a link counts as empty once the host is gone.
 */
#include "tests/fake/FakeView.h"

#include "tests/fake/FakeWindow.h"

namespace wrenlight::fake {

void FakeView::setFixedSize(std::optional<double> width, std::optional<double> height) {
  fixedWidth_ = width;
  fixedHeight_ = height;
}

platform::Size FakeView::frameSize() const {
  if (frameSize_) {
    return *frameSize_;
  }
  return {fixedWidth_.value_or(0), fixedHeight_.value_or(0)};
}

void FakeView::setFrameSize(platform::Size size) {
  frameSize_ = size;
  ++setFrameSizeCount_;
}

platform::Window* FakeView::window() const {
  return fakeWindow();
}

FakeWindow* FakeView::fakeWindow() const {
  FakeViewHost* current = host();
  return current ? current->hostWindow() : nullptr;
}

FakePopover* FakeView::popover() const {
  FakeViewHost* current = host();
  return current ? current->hostPopover() : nullptr;
}

FakeView* FakeView::parentView() const {
  return dynamic_cast<FakeView*>(host());
}

bool FakeView::isInteractive() const {
  for (const FakeView* view = this; view; view = view->parentView()) {
    if (view->isHidden() || !view->isEnabled()) {
      return false;
    }
  }
  return true;
}

FakeView* FakeView::from(const platform::View* view) {
  return const_cast<FakeView*>(dynamic_cast<const FakeView*>(view));
}

void FakeView::moveTo(FakeViewHost* newHost) {
  // The old host may drop its shared_ptr to this view here, so the caller must hold one for the
  // whole call.
  if (FakeViewHost* old = host()) {
    old->releaseChild(*this);
  }
  host_ = newHost;
  hostLifetime_ = newHost ? newHost->lifetime() : std::weak_ptr<const void>();
}

void FakeView::leave(const FakeViewHost* oldHost) {
  // Does nothing when the view has already moved on, so a late call from a former host cannot cut
  // the new link.
  if (host() == oldHost) {
    host_ = nullptr;
    hostLifetime_.reset();
  }
}

void FakeContainerView::adopt(const std::shared_ptr<platform::View>& view) {
  if (FakeView* fake = FakeView::from(view)) {
    fake->moveTo(this);
  }
}

void FakeContainerView::disown(const std::shared_ptr<platform::View>& view) const {
  if (FakeView* fake = FakeView::from(view)) {
    fake->leave(this);
  }
}

}  // namespace wrenlight::fake
