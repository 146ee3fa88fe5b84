#pragma once

#include <string>

#include "platform/WebProcessWatch.h"

namespace wrenlight::platform {

// The page a view shows in place of one whose web process ended and that is not loaded again
// by itself: what happened, and that reloading brings the page back.
std::string stoppedPageHTML(WebProcessEnd reason);

}  // namespace wrenlight::platform
