#pragma once

#include "platform/Geometry.h"
#include "platform/Web.h"

namespace wrenlight {

// Where a page's request for a new window opens.
enum class NewWindowPlacement {
  // Nowhere: the address is not one a page may open (a local file, another scheme).
  Refused,
  // In the requesting view, as a link would: a new tab (target=_blank, noopener) or whatever
  // a script asked for on its own.
  InPlace,
  // In a small window of its own whose page has the requesting page as its opener: a sign-in
  // popup, asked for by a click with window features or a named target.
  Popup,
};

NewWindowPlacement placeNewWindow(const platform::NewWindowRequest& request);

// The size of a popup's page for `features`: as asked, else 500 by 600 points, each side at
// least 320 points and, with `chromeHeight` points of the window's own above the page, inside
// the work area.
platform::Size popupPageSize(const platform::WindowFeatures& features,
                             const platform::Rect& workArea, double chromeHeight);

}  // namespace wrenlight
