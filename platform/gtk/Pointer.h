#pragma once

#include "platform/Geometry.h"

namespace wrenlight::gtk {

// Where the pointer is on the screen; the origin where there is no pointer (no display).
platform::Point pointerPosition();

}  // namespace wrenlight::gtk
