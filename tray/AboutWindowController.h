#pragma once

#include <functional>
#include <memory>

#include "platform/Platform.h"

namespace wrenlight {

// One about window: the program's icon, name, version, author and rights, a link to the
// website and an "OK" button that closes it. Each "About" command makes a new one, held by
// whoever opened it until the window closes.
class AboutWindowController {
 public:
  static constexpr platform::Size kContentSize{300, 350};

  // Builds the window, not yet shown; `visitWebsite` runs for the "Visit Website" button.
  AboutWindowController(platform::Platform& platform, std::function<void()> visitWebsite);
  AboutWindowController(const AboutWindowController&) = delete;
  AboutWindowController& operator=(const AboutWindowController&) = delete;

  const std::shared_ptr<platform::Window>& window() const { return window_; }

 private:
  std::shared_ptr<platform::View> makeContent(platform::Platform& platform,
                                              std::function<void()> visitWebsite);

  std::shared_ptr<platform::Window> window_;
};

}  // namespace wrenlight
