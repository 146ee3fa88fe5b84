/*
 * Makes popovers and windows and keeps a shared pointer to each, so the test and the program work
 * on the same object. File watches are different: they belong to the caller alone and are not
 * added to a list here.
 */
#include "tests/fake/FakePlatform.h"

#include <utility>

namespace wrenlight::fake {

FakePlatform::FakePlatform() = default;
FakePlatform::~FakePlatform() = default;

std::shared_ptr<platform::Popover> FakePlatform::makePopover() {
  auto popover = std::make_shared<FakePopover>();
  popovers_.push_back(popover);
  return popover;
}

std::shared_ptr<platform::Window> FakePlatform::makeWindow(platform::Rect contentRect,
                                                           platform::WindowStyle style) {
  auto window = std::make_shared<FakeWindow>(contentRect, style);
  windows_.push_back(window);
  return window;
}

std::unique_ptr<platform::FileWatch> FakePlatform::watchFile(const std::filesystem::path& file,
                                                             std::function<void()> changed) {
  return fileWatches_.watch(file, std::move(changed));
}

// Visibility is asked anew on each call, and the result is a copy that later showing or closing
// does not update.
std::vector<std::shared_ptr<FakeWindow>> FakePlatform::visibleWindows() const {
  std::vector<std::shared_ptr<FakeWindow>> visible;
  for (const auto& window : windows_) {
    if (window->isVisible()) {
      visible.push_back(window);
    }
  }
  return visible;
}

}  // namespace wrenlight::fake
