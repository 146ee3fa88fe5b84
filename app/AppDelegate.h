#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "model/BookmarkFactory.h"
#include "model/BookmarkStore.h"
#include "model/FileSystem.h"
#include "model/NotificationCenter.h"
#include "model/SitePermissionStore.h"
#include "persistence/BookmarksFileKeeper.h"
#include "persistence/SettingsFileKeeper.h"
#include "platform/Platform.h"
#include "tray/StatusBarController.h"
#include "tray_items/BookmarkTrayItems.h"

namespace wrenlight {

// Starts the program once the main loop runs, and holds what lives as long as the process:
// the bookmark store, the notification centre, the status bar controller and the bookmarks'
// own tray items.
class AppDelegate {
 public:
  // `dataFolder` is where the bookmarks file lives ($XDG_DATA_HOME/Wrenlight).
  AppDelegate(platform::Platform& platform, std::filesystem::path dataFolder,
              FileSystem& fileSystem, BookmarkFactory& factory);

  // The platform's launch-finished event: queues the launch steps and returns.
  void applicationDidFinishLaunching();

  // Runs what a command line asks for: the program's own, and a later start's that the desktop
  // handed over. Actions that come before the launch steps have run wait for them.
  void performCommandLineActions(const std::vector<CommandLineAction>& actions);

  // The editing menu whose key equivalents reach the focused control.
  static platform::Menu makeMainMenu();

  BookmarkStore* bookmarkStore() const { return bookmarks_.get(); }
  SitePermissionStore* sitePermissionStore() const { return sitePermissions_.get(); }
  NotificationCenter& notifications() { return notifications_; }
  const std::shared_ptr<StatusBarController>& statusBarController() const {
    return statusBarController_;
  }
  const std::shared_ptr<BookmarksFileKeeper>& bookmarksFileKeeper() const {
    return bookmarksFileKeeper_;
  }
  const std::shared_ptr<BookmarkTrayItems>& bookmarkTrayItems() const { return bookmarkTrayItems_; }

 private:
  void launch();
  void setupMainMenu();
  void perform(const CommandLineAction& action);

  platform::Platform& platform_;
  std::filesystem::path dataFolder_;
  FileSystem& fileSystem_;
  BookmarkFactory& factory_;
  NotificationCenter notifications_;
  std::unique_ptr<BookmarkStore> bookmarks_;
  std::unique_ptr<SitePermissionStore> sitePermissions_;
  std::shared_ptr<StatusBarController> statusBarController_;
  std::shared_ptr<BookmarkTrayItems> bookmarkTrayItems_;
  std::shared_ptr<BookmarksFileKeeper> bookmarksFileKeeper_;
  std::shared_ptr<SettingsFileKeeper> settingsFileKeeper_;
  std::vector<CommandLineAction> waitingActions_;
};

}  // namespace wrenlight
