/*
 * Models a window as plain arithmetic on a stored content rectangle, from which the outer frame is
 * derived on demand. Size flows from the view to the window in setContent, and from the window to
 * the view afterwards, through fillContent.
 */
#include "tests/fake/FakeWindow.h"

#include <algorithm>

#include "platform/Callbacks.h"

namespace wrenlight::fake {

FakeWindow::FakeWindow(platform::Rect contentRect, platform::WindowStyle style)
    : initialContentRect_(contentRect), contentRect_(contentRect), style_(style) {}

FakeWindow::~FakeWindow() = default;

// The old view leaves this host before the new one moves in. Null content is accepted and keeps
// the last content size.
void FakeWindow::setContent(std::shared_ptr<platform::View> content) {
  if (content_) {
    if (FakeView* old = FakeView::from(content_)) {
      old->leave(this);
    }
  }
  if (FakeView* fake = FakeView::from(content)) {
    fake->moveTo(this);
  }
  content_ = std::move(content);
  if (content_) {
    contentRect_.size = content_->frameSize();
  }
}

platform::Rect FakeWindow::frame() const {
  const double bar = titleBarHeight();
  return {{contentRect_.origin.x, contentRect_.origin.y - bar},
          {contentRect_.size.width, contentRect_.size.height + bar}};
}

void FakeWindow::setFrame(platform::Rect frame) {
  const double bar = titleBarHeight();
  // A titled frame 20 high gives a content height of 0, not -8, and frame() then reports 28.
  contentRect_ = {{frame.origin.x, frame.origin.y + bar},
                  {frame.size.width, std::max(0.0, frame.size.height - bar)}};
  fillContent();
}

void FakeWindow::setContentSize(platform::Size size) {
  contentRect_.size = size;
  fillContent();
}

void FakeWindow::center() {
  ++centerCount_;
  const platform::Rect outer = frame();
  // Centres the outer frame: a titled 800 by 628 one lands at (560, 226), with its content at y
  // 254.
  setFrame({{kScreen.origin.x + (kScreen.size.width - outer.size.width) / 2,
             kScreen.origin.y + (kScreen.size.height - outer.size.height) / 2},
            outer.size});
}

void FakeWindow::makeKeyAndOrderFront() {
  visible_ = true;
  ++orderFrontCount_;
}

void FakeWindow::close() {
  // A will-close handler that closes the window again must not loop.
  if (closing_) {
    return;
  }
  closing_ = true;
  ++closeCount_;
  // The handler still finds the window visible, and a nested close returns before being counted.
  platform::callHandler(willClose_);
  visible_ = false;
  closing_ = false;
}

bool FakeWindow::userCloses() {
  if (!visible_ || !style_.closable) {
    return false;
  }
  close();
  return true;
}

void FakeWindow::releaseChild(FakeView& child) {
  if (content_.get() == static_cast<platform::View*>(&child)) {
    content_.reset();
  }
}

void FakeWindow::fillContent() {
  if (FakeView* fake = FakeView::from(content_)) {
    fake->fillTo(contentRect_.size);
  } else if (content_) {
    content_->setFrameSize(contentRect_.size);
  }
}

}  // namespace wrenlight::fake
