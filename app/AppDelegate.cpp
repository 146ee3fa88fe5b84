#include "app/AppDelegate.h"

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
  pinnedBookmarkManager_ = PinnedBookmarkManager::create(platform_, *bookmarks_, notifications_);
  pinnedBookmarkManager_->setDelegate(statusBarController_);
  platform_.log().log("AppDelegate: Application started successfully with icon");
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
