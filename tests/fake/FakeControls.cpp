/*
 * Plays the user's side of the controls. An interaction first checks that the control can be
 * reached, then updates its state, and runs the stored handler last, so the handler reads the new
 * state. The plain setters here change state without running a handler; leave() alone skips the
 * reachability check.
 */
#include "tests/fake/FakeControls.h"

#include <algorithm>

#include "model/Text.h"
#include "platform/Callbacks.h"
#include "tests/fake/FakeImages.h"

namespace wrenlight::fake {

void FakeTextField::setText(std::string text) {
  text_ = std::string(firstCodePoints(text, kMaximumLength));
}

bool FakeTextField::typeText(std::string text) {
  if (!editable_ || !isInteractive()) {
    return false;
  }
  // Goes through setText so that typed text meets the same length limit, and comes before the
  // handler, which may read text().
  setText(std::move(text));
  if (change_) {
    change_();
  }
  return true;
}

bool FakeTextField::submit() {
  if (!isInteractive()) {
    return false;
  }
  if (submit_) {
    submit_();
  }
  return true;
}

void FakeTextField::leave() {
  platform::callHandler(endEditing_);
}

std::string FakeButton::imageDescription() const {
  return describe(image_);
}

bool FakeButton::click() {
  if (!isInteractive()) {
    return false;
  }
  platform::callHandler(click_);
  return true;
}

bool FakeCheckBox::toggle() {
  if (!isInteractive()) {
    return false;
  }
  checked_ = !checked_;
  platform::callHandler(toggle_);
  return true;
}

void FakePopUpButton::setItems(std::vector<std::string> titles) {
  items_ = std::move(titles);
  // -1 stands for no selection and occurs only with an empty list, which lets selectedTitle()
  // index without a further check.
  selected_ = items_.empty() ? -1 : 0;
}

void FakePopUpButton::selectItem(int index) {
  // An index out of range leaves the earlier selection as it was.
  if (index >= 0 && index < static_cast<int>(items_.size())) {
    selected_ = index;
  }
}

std::optional<std::string> FakePopUpButton::selectedTitle() const {
  if (selected_ < 0) {
    return std::nullopt;
  }
  return items_[static_cast<size_t>(selected_)];
}

bool FakePopUpButton::choose(int index) {
  if (!isInteractive() || index < 0 || index >= static_cast<int>(items_.size())) {
    return false;
  }
  selected_ = index;
  platform::callHandler(selection_);
  return true;
}

bool FakePopUpButton::choose(const std::string& title) {
  auto found = std::find(items_.begin(), items_.end(), title);
  // With duplicate titles the first one wins: for "A", "B", "B", choosing "B" selects index 1.
  return found != items_.end() && choose(static_cast<int>(found - items_.begin()));
}

void FakeSpinner::startAnimation() {
  animating_ = true;
  ++startCount_;
}

bool FakeDragStrip::press(platform::Point screenLocation) {
  if (!isInteractive()) {
    return false;
  }
  if (press_) {
    press_(screenLocation);
  }
  return true;
}

bool FakeDragStrip::drag(platform::Point screenLocation) {
  if (!isInteractive()) {
    return false;
  }
  if (drag_) {
    drag_(screenLocation);
  }
  return true;
}

}  // namespace wrenlight::fake
