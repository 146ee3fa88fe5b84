#pragma once

#include <memory>

#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "platform/Platform.h"
#include "settings/SettingsViewController.h"

namespace wrenlight {

// The settings window: titled "Settings", closable only (it cannot be resized or minimised),
// kept above other windows, centred, with the settings pane as its content. Closing it only
// hides it; the pane and what the user typed in it stay for the next showing. Made once by
// the status bar controller and kept for the life of the process.
class SettingsWindowController {
 public:
  SettingsWindowController(platform::Platform& platform, BookmarkStore& bookmarks,
                           NotificationCenter& notifications,
                           SitePermissionStore* sitePermissions = nullptr);
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  // Brings the window to the front with the keyboard, the pane brought up to date first.
  void showWindow();

  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<SettingsViewController>& settingsViewController() const {
    return settingsViewController_;
  }

 private:
  std::shared_ptr<SettingsViewController> settingsViewController_;
  std::shared_ptr<platform::Window> window_;
};

}  // namespace wrenlight
