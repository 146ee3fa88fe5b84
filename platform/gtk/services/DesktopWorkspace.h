#pragma once

#include <string>

#include "platform/Application.h"

namespace wrenlight::gtk {

// Hands URLs to the desktop's default handler for them, through GIO. A failure is logged
// (the user asked for something the desktop cannot do; there is nothing to show).
class DesktopWorkspace : public platform::Workspace {
 public:
  void openURL(const std::string& url) override;
};

}  // namespace wrenlight::gtk
