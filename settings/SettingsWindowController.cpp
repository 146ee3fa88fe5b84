/*
 * Builds the settings pane once, puts its view into a floating window of the pane's own size, and
 * keeps both, so that each showing only refreshes the pane and raises the same window.
 */
#include "settings/SettingsWindowController.h"

#include "model/Translation.h"

namespace wrenlight {

SettingsWindowController::SettingsWindowController(platform::Platform& platform,
                                                   BookmarkStore& bookmarks,
                                                   NotificationCenter& notifications,
                                                   SitePermissionStore* sitePermissions)
    : settingsViewController_(
          SettingsViewController::create(platform, bookmarks, notifications, sitePermissions)) {
  platform::WindowStyle style;  // titled and closable
  // The zero origin is provisional: center() below decides the position, after the content is set.
  window_ = platform.makeWindow(platform::Rect{{0, 0}, SettingsViewController::kViewSize}, style);
  window_->setTitle(tr("Settings"));
  window_->setLevel(platform::WindowLevel::Floating);
  window_->setContent(settingsViewController_->view());
  window_->center();
}

void SettingsWindowController::showWindow() {
  settingsViewController_->viewWillAppear();
  window_->makeKeyAndOrderFront();
}

}  // namespace wrenlight
