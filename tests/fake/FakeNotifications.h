#pragma once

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

// Remembers every notification shown, in order.
class FakeNotifications : public platform::Notifications {
 public:
  void show(const std::string& summary, const std::string& body) override {
    shown_.push_back({summary, body});
  }
  const std::vector<FakeNotification>& shown() const { return shown_; }

 private:
  std::vector<FakeNotification> shown_;
};

}  // namespace wrenlight::fake
