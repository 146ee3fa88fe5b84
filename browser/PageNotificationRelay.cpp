/*
 * Pairs a page's notification with its desktop counterpart under a number, so that a close or
 * click on one side reaches the other. relay() posts the desktop one and files the pair in shown_;
 * the callbacks carry just the number and look the pair up. Whichever side closes first removes
 * the pair, and later callbacks for that number do nothing.
 */
#include "browser/PageNotificationRelay.h"

#include <utility>

#include "platform/Callbacks.h"

namespace wrenlight {

using platform::weakly;

std::shared_ptr<PageNotificationRelay> PageNotificationRelay::create(platform::Platform& platform) {
  return std::shared_ptr<PageNotificationRelay>(new PageNotificationRelay(platform));
}

void PageNotificationRelay::relay(std::shared_ptr<platform::PageNotification> notification,
                                  std::shared_ptr<platform::Image> icon,
                                  std::function<void()> showPage) {
  const std::uint64_t id = nextId_++;
  platform::NotificationContent content{notification->title(), notification->body(),
                                        std::move(icon)};
  std::unique_ptr<platform::ShownNotification> desktop = platform_.notifications().post(
      content,
      weakly(weak_from_this(), [id](PageNotificationRelay& self) { self.desktopClicked(id); }),
      weakly(weak_from_this(), [id](PageNotificationRelay& self) { self.desktopClosed(id); }));
  notification->setClosedHandler(
      weakly(weak_from_this(), [id](PageNotificationRelay& self) { self.pageClosed(id); }));
  shown_.emplace(id, Shown{std::move(notification), std::move(desktop), std::move(showPage)});
}

void PageNotificationRelay::pageClosed(std::uint64_t id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) {
    return;
  }
  // The entry leaves the map before close(), so if that call reports back through desktopClosed,
  // the lookup fails and the closing stops there.
  Shown shown = std::move(found->second);
  shown_.erase(found);
  shown.desktop->close();
}

void PageNotificationRelay::desktopClicked(std::uint64_t id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) {
    return;
  }
  // The page first comes into view, so that what its click handler does (focusing a
  // conversation) is seen. The notification stays the page's until one side closes it.
  const std::shared_ptr<platform::PageNotification> page = found->second.page;
  // showPage may lead to the entry being erased; the copied pointer keeps the page's side alive
  // for clicked(), and `found` is not used afterwards.
  platform::callHandler(found->second.showPage);
  page->clicked();
}

void PageNotificationRelay::desktopClosed(std::uint64_t id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) {
    return;
  }
  Shown shown = std::move(found->second);
  shown_.erase(found);
  shown.page->close();
}

}  // namespace wrenlight
