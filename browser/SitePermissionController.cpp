/*
 * Settles web pages' permission requests against the remembered answers and puts just the
 * undecided kinds to the user. `handle` either answers at once or files the request in `open_` and
 * opens a sheet. The sheet's response comes back through `answered`, which takes the entry out
 * again, stores the decision and settles the requests that waited on it. The notification queries
 * read the store alone and ask nothing.
 */
#include "browser/SitePermissionController.h"

#include <algorithm>
#include <utility>

#include "model/Translation.h"
#include "platform/Callbacks.h"

namespace wrenlight {

using platform::weakly;

namespace {

bool asks(const std::vector<PermissionKind>& kinds, PermissionKind kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

std::shared_ptr<SitePermissionController> SitePermissionController::create(
    platform::Platform& platform, SitePermissionStore& store) {
  // Plain `new`, since `std::make_shared` cannot reach the private constructor. A shared owner is
  // required: `handle` passes `weak_from_this()` to the sheet.
  return std::shared_ptr<SitePermissionController>(new SitePermissionController(platform, store));
}

SitePermissionController::SitePermissionController(platform::Platform& platform,
                                                   SitePermissionStore& store)
    : platform_(platform), store_(store) {}

std::string SitePermissionController::question(const Site& site,
                                               const std::vector<PermissionKind>& kinds) {
  const auto ask = [&site](std::string question) { return formatText(question, {site.host}); };
  // Tested before the single kinds, or a request for both devices would be worded as one for the
  // camera alone.
  if (asks(kinds, PermissionKind::Camera) && asks(kinds, PermissionKind::Microphone)) {
    // TRANSLATORS: %s is the host name of the site that asks, such as "example.com".
    return ask(tr("Allow %s to use your camera and microphone?"));
  }
  if (asks(kinds, PermissionKind::Camera)) {
    return ask(tr("Allow %s to use your camera?"));
  }
  if (asks(kinds, PermissionKind::Microphone)) {
    return ask(tr("Allow %s to use your microphone?"));
  }
  if (asks(kinds, PermissionKind::Location)) {
    return ask(tr("Allow %s to know your location?"));
  }
  return ask(tr("Allow %s to show notifications?"));
}

void SitePermissionController::handle(std::shared_ptr<platform::PermissionRequest> request,
                                      const std::optional<std::string>& pageURL,
                                      platform::View& view) {
  const std::optional<Site> site = pageURL ? siteOfPage(*pageURL) : std::nullopt;
  std::vector<PermissionKind> kinds = request->kinds();
  // An empty list must stop here: the loop below would find nothing unanswered and the request
  // would be allowed.
  if (!site || kinds.empty()) {
    request->deny();
    return;
  }
  // What the user answered before decides; only what they were never asked is asked now.
  std::vector<PermissionKind> unanswered;
  for (const PermissionKind kind : kinds) {
    const std::optional<bool> answer = store_.answer(*site, kind);
    // One remembered refusal settles the whole request: camera allowed but microphone denied is
    // denied without asking. An empty optional does not equal `false`, so an undecided kind passes
    // on to the next test.
    if (answer == false) {
      request->deny();
      return;
    }
    if (!answer) {
      unanswered.push_back(kind);
    }
  }
  if (unanswered.empty()) {
    request->allow();
    return;
  }
  for (OpenQuestion& open : open_) {
    if (open.site == *site && open.kinds == unanswered) {
      open.waiting.push_back(std::move(request));
      return;
    }
  }
  // Filed before the sheet opens, so that `answered` finds the entry by the same site and kinds.
  // `request` is moved from here on.
  open_.push_back({*site, unanswered, {std::move(request)}});
  platform::Alert alert;
  alert.message = question(*site, unanswered);
  // "Allow" has to stay first, as `answered` reads `kFirstButtonResponse` as consent.
  alert.buttons = {tr(kAllowButton), tr(kDenyButton)};
  platform_.dialogs().beginSheetOverView(
      alert, view,
      weakly(weak_from_this(),
             [site = *site, unanswered](SitePermissionController& self, int response) {
               self.answered(site, unanswered, response);
             }));
}

void SitePermissionController::answered(const Site& site, const std::vector<PermissionKind>& kinds,
                                        int response) {
  const auto open = std::find_if(open_.begin(), open_.end(), [&](const OpenQuestion& question) {
    return question.site == site && question.kinds == kinds;
  });
  if (open == open_.end()) {
    return;
  }
  // Taken out before the store or a request is called: if one of them led back into `handle`, a
  // new entry in `open_` could invalidate the iterator.
  std::vector<std::shared_ptr<platform::PermissionRequest>> waiting = std::move(open->waiting);
  open_.erase(open);
  const bool allowed = response == platform::kFirstButtonResponse;
  platform_.log().log(LogLevel::Debug,
                      "SitePermissions - " + site.shownName() + " " +
                          (allowed                                    ? "allowed"
                           : response == platform::kDismissedResponse ? "refused once"
                                                                      : "refused") +
                          ": " + question(site, kinds));
  // Escape or the window's close button: "Don't Allow" for now, and asked again next time.
  if (response != platform::kDismissedResponse) {
    for (const PermissionKind kind : kinds) {
      store_.remember(site, kind, allowed);
    }
  }
  for (const std::shared_ptr<platform::PermissionRequest>& request : waiting) {
    // Allowing the request as a whole is right, because its kinds outside this question already
    // had a remembered "Allow" when `handle` filed it.
    if (allowed) {
      request->allow();
    } else {
      request->deny();
    }
  }
}

platform::NotificationPermissions SitePermissionController::notificationPermissions() const {
  platform::NotificationPermissions permissions;
  for (const SitePermissions& entry : store_.sites()) {
    // A site with an answer for other kinds alone, such as the camera, goes into neither list.
    if (const std::optional<bool> answer =
            store_.answer(entry.site, PermissionKind::Notifications)) {
      (*answer ? permissions.allowed : permissions.denied).push_back(entry.site);
    }
  }
  return permissions;
}

bool SitePermissionController::allowsNotifications(
    const std::optional<std::string>& pageURL) const {
  const std::optional<Site> site = pageURL ? siteOfPage(*pageURL) : std::nullopt;
  // An undecided site counts as not allowed, since an empty optional does not equal `true`.
  return site && store_.answer(*site, PermissionKind::Notifications) == true;
}

}  // namespace wrenlight
