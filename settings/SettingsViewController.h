#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "model/AutostartEntry.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "model/SitePermissionStore.h"
#include "model/Translation.h"
#include "platform/Platform.h"

namespace wrenlight {

class SitePermissionList;

// The content of the settings window: a grid of labelled rows with the "Launch at login"
// switch, the home page field with "Save URL", the sites' permissions with a "Forget" button
// each, "Clear Cache" and the red "Reset All Data", which forgets the permissions too.
// It writes the home page preference and posts the change notifications; the switch writes
// or removes the program's autostart entry. Always made through `create` and held by a
// shared pointer: the controls hold it only weakly.
class SettingsViewController : public std::enable_shared_from_this<SettingsViewController> {
 public:
  // The root fills the settings window, whose content it sizes.
  static constexpr platform::Size kViewSize{450, 560};
  static constexpr double kLabelColumnWidth = 120;
  static constexpr double kHomePageFieldWidth = 260;

  static constexpr std::string_view kGeneralLabel = trNoop("General:");
  static constexpr std::string_view kHomePageLabel = trNoop("Home Page:");
  static constexpr std::string_view kSitePermissionsLabel = trNoop("Site Permissions:");
  static constexpr std::string_view kWebCacheLabel = trNoop("Web Cache:");
  static constexpr std::string_view kFactoryResetLabel = trNoop("Factory Reset:");
  // A bare host name or a full address; ".org" rather than ".com" keeps it within the field
  // in the desktop's usual fonts.
  static constexpr std::string_view kHomePagePlaceholder =
      trNoop("example.org or https://example.org");

  // Without `sitePermissions` the row of the sites' permissions is left out.
  static std::shared_ptr<SettingsViewController> create(
      platform::Platform& platform, BookmarkStore& bookmarks, NotificationCenter& notifications,
      SitePermissionStore* sitePermissions = nullptr);
  SettingsViewController(const SettingsViewController&) = delete;
  SettingsViewController& operator=(const SettingsViewController&) = delete;

  // The root view, built on first request.
  std::shared_ptr<platform::View> view();
  bool isViewLoaded() const { return root_ != nullptr; }
  // Before each showing: the switch shows whether the autostart entry is there and enabled
  // now, as the user may have changed it elsewhere (a session settings tool) meanwhile.
  void viewWillAppear();

  // The controls' actions.
  void toggleLaunchAtLogin();
  void saveHomePage();
  void clearCache();
  void resetAllData();

  platform::TextField* homePageTextField() const { return homePageTextField_.get(); }
  platform::CheckBox* launchAtLoginCheckBox() const { return launchAtLoginCheckBox_.get(); }
  // None without a permission store.
  SitePermissionList* sitePermissionList() const { return sitePermissionList_.get(); }

 private:
  SettingsViewController(platform::Platform& platform, BookmarkStore& bookmarks,
                         NotificationCenter& notifications, SitePermissionStore* sitePermissions);

  void loadView();
  std::shared_ptr<platform::Label> rowLabel(std::string_view text,
                                            const std::shared_ptr<platform::View>& control);
  std::shared_ptr<platform::Button> pushButton(std::string_view title,
                                               void (SettingsViewController::*action)());
  // `control` above a small grey line of text that says what it does.
  std::shared_ptr<platform::Stack> withCaption(std::shared_ptr<platform::View> control,
                                               std::string_view caption);
  // The program's entry in the user's autostart folder; none when the platform names no
  // configuration folder of its own.
  std::optional<AutostartEntry> autostartEntry();

  platform::Platform& platform_;
  BookmarkStore& bookmarks_;
  NotificationCenter& notifications_;
  SitePermissionStore* sitePermissions_;

  std::shared_ptr<platform::Stack> root_;
  std::shared_ptr<SitePermissionList> sitePermissionList_;
  std::shared_ptr<platform::CheckBox> launchAtLoginCheckBox_;
  std::shared_ptr<platform::TextField> homePageTextField_;
};

}  // namespace wrenlight
