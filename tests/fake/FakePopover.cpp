/*
 * A popover held in memory, where a test plays the user and reads back counts and the last anchor.
 * Both user actions end in close(), so they share its count and did-close handler. setContent()
 * and releaseChild() keep content_ in step with the host each fake view records.
 */
#include "tests/fake/FakePopover.h"

#include "platform/Callbacks.h"

namespace wrenlight::fake {

void FakePopover::setContent(std::shared_ptr<platform::View> content) {
  ++setContentCount_;
  // Leaving first means that setting the same view again finds no old host to release it from.
  if (FakeView* old = FakeView::from(content_)) {
    old->leave(this);
  }
  if (FakeView* fake = FakeView::from(content)) {
    fake->moveTo(this);
  }
  content_ = std::move(content);
}

void FakePopover::setContentSize(platform::Size size) {
  contentSize_ = size;
  if (FakeView* fake = FakeView::from(content_)) {
    fake->fillTo(size);
  }
}

void FakePopover::show(const platform::Anchor& anchor) {
  anchor_ = anchor;
  shown_ = true;
  ++showCount_;
}

void FakePopover::close() {
  if (!shown_) {
    return;
  }
  // Cleared before the handler runs, so a close() from inside the handler returns early.
  shown_ = false;
  ++closeCount_;
  platform::callHandler(didClose_);
}

bool FakePopover::userClicksOutside() {
  if (!shown_) {
    return false;
  }
  close();
  return true;
}

bool FakePopover::userPressesEscape(const platform::View& focused) {
  const FakeView* control = FakeView::from(&focused);
  if (!shown_ || (control && control->usesEscape())) {
    return false;
  }
  close();
  return true;
}

void FakePopover::releaseChild(FakeView& child) {
  if (content_.get() == static_cast<platform::View*>(&child)) {
    content_.reset();
  }
}

}  // namespace wrenlight::fake
