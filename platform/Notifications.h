#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Graphics.h"

namespace wrenlight::platform {

// A notification shown on behalf of a page, until it is closed.
struct NotificationContent {
  std::string summary;
  std::string body;
  // The picture shown with it; none for the program's own icon.
  std::shared_ptr<Image> icon;
};

// A notification on the desktop that its poster can still close. Letting go of it leaves it
// shown, but its handlers no longer run.
class ShownNotification {
 public:
  virtual ~ShownNotification() = default;
  // Takes it off the desktop; its closed handler does not run for this.
  virtual void close() = 0;
};

// Desktop notifications: short messages the desktop shows outside the program's windows, for
// what the user must learn even with none of them open (a save that failed, a download that
// finished, a page's message).
class Notifications {
 public:
  virtual ~Notifications() = default;
  // Shows one notification; `body` is plain text. Nothing waits for the desktop: where it
  // cannot show it, a line in the log says so and nothing else happens.
  virtual void show(const std::string& summary, const std::string& body) = 0;
  // Shows one that the user can click: `clicked` runs when they do (its default action),
  // `closed` when the desktop or the user closes it. Neither runs where none can be shown.
  [[nodiscard]] virtual std::unique_ptr<ShownNotification> post(const NotificationContent& content,
                                                                std::function<void()> clicked,
                                                                std::function<void()> closed) = 0;
};

}  // namespace wrenlight::platform
