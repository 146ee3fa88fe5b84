#pragma once

#include "model/Bookmark.h"
#include "platform/StatusBar.h"

namespace wrenlight {

// What the bookmark tray items ask of the status bar controller.
class PinnedBookmarkManagerDelegate {
 public:
  virtual ~PinnedBookmarkManagerDelegate() = default;
  // Shows the bookmark's page; in the popover, it hangs below `item`.
  virtual void openBookmarkFromMenubar(const Bookmark& bookmark, platform::StatusItem& item) = 0;
  virtual void openDetachedWindow(const Bookmark& bookmark) = 0;
};

}  // namespace wrenlight
