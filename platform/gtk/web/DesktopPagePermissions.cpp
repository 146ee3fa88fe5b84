/*
 * Wraps WebKit's permission requests and page notifications in the platform's own types, so that
 * they can be answered or closed after the signal that brought them has returned. DesktopWebView
 * asks kindsOf first, denies a request with no kinds, and hands the others to its handler. Each
 * wrapper holds a reference to its WebKit object and a flag that only goes from false to true,
 * which makes late or repeated calls harmless.
 */
#include "platform/gtk/web/DesktopPagePermissions.h"

#include <utility>

#include "platform/Callbacks.h"

namespace wrenlight::gtk {

DesktopPermissionRequest::DesktopPermissionRequest(WebKitPermissionRequest* request,
                                                   std::vector<PermissionKind> kinds)
    : request_(GObjectPtr<WebKitPermissionRequest>::retain(request)), kinds_(std::move(kinds)) {}

DesktopPermissionRequest::~DesktopPermissionRequest() {
  // WebKit would wait for an answer as long as the request lives; nobody is left to give one.
  deny();
}

std::vector<PermissionKind> DesktopPermissionRequest::kindsOf(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return {PermissionKind::Notifications};
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    return {PermissionKind::Location};
  }
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Sharing the screen is another matter than a camera, and is not offered.
    if (webkit_user_media_permission_is_for_display_device(media)) {
      return {};
    }
    std::vector<PermissionKind> kinds;
    if (webkit_user_media_permission_is_for_video_device(media)) {
      kinds.push_back(PermissionKind::Camera);
    }
    // Not an else: a call wanting both devices yields {Camera, Microphone} from one request, and
    // one answer covers both.
    if (webkit_user_media_permission_is_for_audio_device(media)) {
      kinds.push_back(PermissionKind::Microphone);
    }
    return kinds;
  }
  return {};
}

void DesktopPermissionRequest::allow() {
  // The first answer wins: after allow(), a later deny(), the destructor's included, finds the
  // flag set and does nothing.
  if (!std::exchange(answered_, true)) {
    webkit_permission_request_allow(request_.get());
  }
}

void DesktopPermissionRequest::deny() {
  if (!std::exchange(answered_, true)) {
    webkit_permission_request_deny(request_.get());
  }
}

DesktopPageNotification::DesktopPageNotification(WebKitNotification* notification)
    : notification_(GObjectPtr<WebKitNotification>::retain(notification)) {
  // The handler gets a bare `this`, so the connection must not outlive the object; as the last
  // member it is destroyed first, before notification_.
  closedConnection_ = SignalConnection(
      notification, g_signal_connect(notification, "closed", G_CALLBACK(onClosed), this));
}

DesktopPageNotification::~DesktopPageNotification() = default;

std::string DesktopPageNotification::title() const {
  const gchar* title = webkit_notification_get_title(notification_.get());
  return title ? title : "";
}

std::string DesktopPageNotification::body() const {
  const gchar* body = webkit_notification_get_body(notification_.get());
  return body ? body : "";
}

void DesktopPageNotification::clicked() {
  if (!closed_) {
    webkit_notification_clicked(notification_.get());
  }
}

void DesktopPageNotification::close() {
  if (!closed_) {
    // WebKit tells the page (its close event) and reports "closed", which ends this one.
    webkit_notification_close(notification_.get());
  }
}

void DesktopPageNotification::setClosedHandler(std::function<void()> handler) {
  // A handler set after "closed" has arrived is stored but never run.
  closedHandler_ = std::move(handler);
}

void DesktopPageNotification::onClosed(WebKitNotification*, gpointer data) {
  auto* self = static_cast<DesktopPageNotification*>(data);
  // Set before the handler runs, so clicked() or close() called from inside it does nothing.
  if (std::exchange(self->closed_, true)) {
    return;
  }
  // The handler may let go of this notification.
  std::function<void()> handler = std::exchange(self->closedHandler_, nullptr);
  // Run from a local, the function outlives `self`, which must not be touched after this call.
  platform::callHandler(handler);
}

}  // namespace wrenlight::gtk
