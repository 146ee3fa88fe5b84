#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SitePermissionStore.h"
#include "model/Translation.h"
#include "platform/Platform.h"

namespace wrenlight {

// Answers pages' permission requests (notifications, camera and microphone, location): from
// the answer the user gave the site before, else by asking them in an alert over the page's
// window. "Allow" and "Don't Allow" are remembered for the site; closing the alert otherwise
// (Escape) refuses this once and remembers nothing. A page that asks again while its question
// is open waits for the same answer. Pages that are no web site (the blank page) and kinds
// of requests the program does not know are refused. Made once, through `create`.
class SitePermissionController : public std::enable_shared_from_this<SitePermissionController> {
 public:
  static constexpr std::string_view kAllowButton = trNoop("Allow");
  static constexpr std::string_view kDenyButton = trNoop("Don't Allow");

  static std::shared_ptr<SitePermissionController> create(platform::Platform& platform,
                                                          SitePermissionStore& store);
  SitePermissionController(const SitePermissionController&) = delete;
  SitePermissionController& operator=(const SitePermissionController&) = delete;

  // Answers `request` of the page at `pageURL`, asking over the window that shows `view`.
  void handle(std::shared_ptr<platform::PermissionRequest> request,
              const std::optional<std::string>& pageURL, platform::View& view);

  SitePermissionStore& store() const { return store_; }

  // What the engine tells each web process as it starts.
  platform::NotificationPermissions notificationPermissions() const;
  // Whether the page at `pageURL` may show notifications now.
  bool allowsNotifications(const std::optional<std::string>& pageURL) const;

  // "Allow chat.example to show notifications?", and so on for each kind; the camera and the
  // microphone together are one question.
  static std::string question(const Site& site, const std::vector<PermissionKind>& kinds);

 private:
  SitePermissionController(platform::Platform& platform, SitePermissionStore& store);

  struct OpenQuestion {
    Site site;
    std::vector<PermissionKind> kinds;
    std::vector<std::shared_ptr<platform::PermissionRequest>> waiting;
  };
  void answered(const Site& site, const std::vector<PermissionKind>& kinds, int response);

  platform::Platform& platform_;
  SitePermissionStore& store_;
  std::vector<OpenQuestion> open_;
};

}  // namespace wrenlight
