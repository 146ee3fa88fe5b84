#include "app/AppDelegate.h"

#include <utility>

namespace wrenlight {

AppDelegate::AppDelegate(platform::Platform& platform, std::filesystem::path dataFolder,
                         FileSystem& fileSystem, BookmarkFactory& factory)
    : platform_(platform),
      dataFolder_(std::move(dataFolder)),
      fileSystem_(fileSystem),
      factory_(factory) {}

void AppDelegate::applicationDidFinishLaunching() {
  // Nothing happens inside the event itself: the steps run on the next pass of the loop.
  platform_.application().postToMainQueue([this] { launch(); });
}

void AppDelegate::launch() {
  setupMainMenu();
  platform_.application().setAccessoryMode();
  // The store is first needed by the status menu, so the bookmarks file is read (or the
  // defaults written) here.
  bookmarks_ = std::make_unique<BookmarkStore>(dataFolder_, fileSystem_, platform_.log(), factory_,
                                               notifications_);
  statusBarController_ = StatusBarController::create(platform_, *bookmarks_, notifications_);
  // The bookmarks' own items appear now; their clicks reach the status bar controller from the
  // same pass of the loop on, so none can arrive before the delegate is there.
  bookmarkTrayItems_ = BookmarkTrayItems::create(platform_, *bookmarks_, notifications_);
  bookmarkTrayItems_->setDelegate(statusBarController_);
  // Pages ask for permissions only once they are shown, and web processes start with the
  // first page: both find the answers given before in place.
  sitePermissions_ = std::make_unique<SitePermissionStore>(
      dataFolder_, fileSystem_, platform_.log(), notifications_, [this] { return factory_.now(); });
  auto permissions = SitePermissionController::create(platform_, *sitePermissions_);
  platform_.webEngine().setNotificationPermissionsSource(
      [weak = std::weak_ptr<SitePermissionController>(permissions)] {
        const std::shared_ptr<SitePermissionController> alive = weak.lock();
        return alive ? alive->notificationPermissions() : platform::NotificationPermissions{};
      });
  statusBarController_->setSitePermissions(
      std::move(permissions), [this](std::string_view id) -> platform::StatusItem* {
        const auto& items = bookmarkTrayItems_->statusItems();
        const auto own = items.find(id);
        return own != items.end() ? own->second.get() : nullptr;
      });
  // From now on, what other programs write to the bookmarks file comes in, and a save that
  // fails is told.
  bookmarksFileKeeper_ = BookmarksFileKeeper::create(platform_, *bookmarks_, notifications_);
  settingsFileKeeper_ = SettingsFileKeeper::create(platform_, notifications_);
  platform_.log().log(LogLevel::Info, "AppDelegate: Application started successfully with icon");
  performCommandLineActions(std::exchange(waitingActions_, {}));
}

void AppDelegate::performCommandLineActions(const std::vector<CommandLineAction>& actions) {
  // The bookmarks' own items are the last of the launch steps.
  if (!bookmarkTrayItems_) {
    waitingActions_.insert(waitingActions_.end(), actions.begin(), actions.end());
    return;
  }
  for (const CommandLineAction& action : actions) {
    perform(action);
  }
}

void AppDelegate::perform(const CommandLineAction& action) {
  switch (action.kind) {
    case CommandLineAction::Kind::OpenBrowser:
      statusBarController_->showBrowserWindow();
      return;
    case CommandLineAction::Kind::BookmarksManager:
      statusBarController_->showBookmarkList();
      return;
    case CommandLineAction::Kind::Settings:
      statusBarController_->showSettings();
      return;
    case CommandLineAction::Kind::OpenBookmark: {
      // The popover hangs from the bookmark's own tray item, as after a click on it.
      const auto& items = bookmarkTrayItems_->statusItems();
      const auto own = items.find(action.bookmarkId);
      statusBarController_->openBookmarkWithId(action.bookmarkId,
                                               own != items.end() ? own->second.get() : nullptr);
      return;
    }
  }
}

platform::Menu AppDelegate::makeMainMenu() {
  using platform::EditCommand;
  const auto command = [](std::string title, std::string key, EditCommand edit) {
    platform::MenuItem item;
    item.title = std::move(title);
    item.keyEquivalent = std::move(key);
    item.command = edit;
    return item;
  };
  platform::MenuItem edit;
  edit.title = "Edit";
  edit.submenu = {
      command("Undo", "z", EditCommand::Undo),
      command("Redo", "Z", EditCommand::Redo),
      platform::MenuItem::separator(),
      command("Cut", "x", EditCommand::Cut),
      command("Copy", "c", EditCommand::Copy),
      command("Paste", "v", EditCommand::Paste),
      command("Select All", "a", EditCommand::SelectAll),
  };
  platform::MenuItem top;
  top.submenu = {std::move(edit)};
  return {std::move(top)};
}

void AppDelegate::setupMainMenu() {
  platform_.application().setMainMenu(makeMainMenu());
}

}  // namespace wrenlight
