#pragma once

#include <string>

namespace wrenlight::platform {

// Desktop notifications: short messages the desktop shows outside the program's windows, for
// what the user must learn even with none of them open (a save that failed, a download that
// finished).
class Notifications {
 public:
  virtual ~Notifications() = default;
  // Shows one notification; `body` is plain text. Nothing waits for the desktop: where it
  // cannot show it, a line in the log says so and nothing else happens.
  virtual void show(const std::string& summary, const std::string& body) = 0;
};

}  // namespace wrenlight::platform
