#include "browser/PopupRules.h"

#include "model/Url.h"
#include "platform/ViewSize.h"

namespace wrenlight {
namespace {

constexpr double kDefaultPopupWidth = 500;
constexpr double kDefaultPopupHeight = 600;

bool namesAWindow(const std::string& target) {
  // WebKit hands named frames that exist to their frame itself; "_blank" is no name.
  return !target.empty() && target != "_blank";
}

}  // namespace

NewWindowPlacement placeNewWindow(const platform::NewWindowRequest& request) {
  // Only where the page could have navigated itself: loading any other address the way a
  // typed one is loaded would let a page open local files (file:///etc/passwd).
  if (!isOpenableFromPage(request.url)) {
    return NewWindowPlacement::Refused;
  }
  // A script on its own (a timer, the page's load) gets no window; nor does a page that gave
  // up its opener, which a window of its own would not serve.
  if (!request.userGesture || request.features.noopener) {
    return NewWindowPlacement::InPlace;
  }
  const platform::WindowFeatures& features = request.features;
  if (namesAWindow(request.targetName) || features.popup || features.width || features.height) {
    return NewWindowPlacement::Popup;
  }
  return NewWindowPlacement::InPlace;
}

platform::Size popupPageSize(const platform::WindowFeatures& features,
                             const platform::Rect& workArea, double chromeHeight) {
  // The window holds the page and, above it, the address; the whole of it must fit.
  platform::Rect room = workArea;
  if (room.size.height > chromeHeight) {
    room.size.height -= chromeHeight;
  }
  return platform::clampedViewSize(
      {features.width.value_or(kDefaultPopupWidth), features.height.value_or(kDefaultPopupHeight)},
      room);
}

}  // namespace wrenlight
