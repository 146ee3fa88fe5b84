#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Web.h"
#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {

// WebKit's permission request, answered once; one let go of unanswered is refused.
class DesktopPermissionRequest : public platform::PermissionRequest {
 public:
  DesktopPermissionRequest(WebKitPermissionRequest* request, std::vector<PermissionKind> kinds);
  ~DesktopPermissionRequest() override;
  DesktopPermissionRequest(const DesktopPermissionRequest&) = delete;
  DesktopPermissionRequest& operator=(const DesktopPermissionRequest&) = delete;

  // The kinds WebKit asks for with `request`; none for a kind the program does not handle
  // (a screen to share, storage access, the clipboard, ...), which is refused.
  static std::vector<PermissionKind> kindsOf(WebKitPermissionRequest* request);

  std::vector<PermissionKind> kinds() const override { return kinds_; }
  void allow() override;
  void deny() override;

 private:
  GObjectPtr<WebKitPermissionRequest> request_;
  std::vector<PermissionKind> kinds_;
  bool answered_ = false;
};

// A notification a page shows, as WebKit hands it over.
class DesktopPageNotification : public platform::PageNotification {
 public:
  explicit DesktopPageNotification(WebKitNotification* notification);
  ~DesktopPageNotification() override;
  DesktopPageNotification(const DesktopPageNotification&) = delete;
  DesktopPageNotification& operator=(const DesktopPageNotification&) = delete;

  std::string title() const override;
  std::string body() const override;
  void clicked() override;
  void close() override;
  void setClosedHandler(std::function<void()> handler) override;

 private:
  static void onClosed(WebKitNotification* notification, gpointer self);

  GObjectPtr<WebKitNotification> notification_;
  std::function<void()> closedHandler_;
  bool closed_ = false;
  SignalConnection closedConnection_;
};

}  // namespace wrenlight::gtk
