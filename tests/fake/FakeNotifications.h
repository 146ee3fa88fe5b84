#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Notifications.h"

namespace wrenlight::fake {

// One desktop notification as the program asked for it.
struct FakeNotification {
  std::string summary;
  std::string body;

  bool operator==(const FakeNotification&) const = default;
};

// Remembers every notification shown, in order. Those posted with handlers can be clicked
// and closed as the desktop does, and say whether the program closed them.
class FakeNotifications : public platform::Notifications {
 public:
  struct Posted {
    platform::NotificationContent content;
    std::function<void()> clicked;
    std::function<void()> closed;
    bool closedByProgram = false;
    // The handle was let go of: its handlers no longer run.
    bool released = false;
  };

  void show(const std::string& summary, const std::string& body) override {
    shown_.push_back({summary, body});
  }
  [[nodiscard]] std::unique_ptr<platform::ShownNotification> post(
      const platform::NotificationContent& content, std::function<void()> clicked,
      std::function<void()> closed) override;

  const std::vector<FakeNotification>& shown() const { return shown_; }
  const std::vector<std::shared_ptr<Posted>>& posted() const { return posted_; }
  // The user clicks the notification posted at `index` (its default action).
  void click(std::size_t index);
  // The desktop closes it (the user dismissed it, or it expired).
  void closeOnDesktop(std::size_t index);

 private:
  std::vector<FakeNotification> shown_;
  std::vector<std::shared_ptr<Posted>> posted_;
};

}  // namespace wrenlight::fake
