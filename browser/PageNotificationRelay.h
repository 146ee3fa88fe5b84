#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/Platform.h"

namespace wrenlight {

// Carries pages' notifications to the desktop and the user's answers back: each becomes a
// desktop notification with the page's title and body; the page's close() takes it off the
// desktop; a click on it shows the page (through the given function) and then gives the page
// its click event; closed on the desktop, the page hears that it was closed. Made once,
// through `create`.
class PageNotificationRelay : public std::enable_shared_from_this<PageNotificationRelay> {
 public:
  static std::shared_ptr<PageNotificationRelay> create(platform::Platform& platform);
  PageNotificationRelay(const PageNotificationRelay&) = delete;
  PageNotificationRelay& operator=(const PageNotificationRelay&) = delete;

  // `icon` is shown with it (none: the program's own); `showPage` runs when it is clicked.
  void relay(std::shared_ptr<platform::PageNotification> notification,
             std::shared_ptr<platform::Image> icon, std::function<void()> showPage);

  // How many of the pages' notifications are on the desktop.
  std::size_t shownCount() const { return shown_.size(); }

 private:
  explicit PageNotificationRelay(platform::Platform& platform) : platform_(platform) {}

  struct Shown {
    std::shared_ptr<platform::PageNotification> page;
    std::unique_ptr<platform::ShownNotification> desktop;
    std::function<void()> showPage;
  };
  void pageClosed(std::uint64_t id);
  void desktopClicked(std::uint64_t id);
  void desktopClosed(std::uint64_t id);

  platform::Platform& platform_;
  std::map<std::uint64_t, Shown> shown_;
  std::uint64_t nextId_ = 1;
};

}  // namespace wrenlight
