#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/NotificationCenter.h"
#include "model/SitePermissionStore.h"
#include "model/Translation.h"
#include "platform/Platform.h"

namespace wrenlight {

// The settings window's list of the sites that asked for a permission: one row per site
// with its answers ("Notifications: Allowed, Camera: Not Allowed") and a "Forget" button,
// after which the site asks again. It follows the store's changes. Made through `create`;
// the table holds it only weakly.
class SitePermissionList : public platform::TableDataSource,
                           public std::enable_shared_from_this<SitePermissionList> {
 public:
  static constexpr std::string_view kSiteColumn = "site";
  static constexpr std::string_view kAnswersColumn = "answers";
  static constexpr std::string_view kForgetColumn = "forget";
  static constexpr std::string_view kForgetButton = trNoop("Forget");
  static constexpr platform::Size kTableSize{290, 96};

  static std::shared_ptr<SitePermissionList> create(platform::Platform& platform,
                                                    SitePermissionStore& store,
                                                    NotificationCenter& notifications);
  SitePermissionList(const SitePermissionList&) = delete;
  SitePermissionList& operator=(const SitePermissionList&) = delete;

  const std::shared_ptr<platform::Table>& table() const { return table_; }

  // "Notifications: Allowed, Location: Not Allowed".
  static std::string answersText(const SitePermissions& site);

  int numberOfRows() override;
  std::shared_ptr<platform::View> viewForCell(std::string_view columnId, int row,
                                              std::shared_ptr<platform::View> reusable) override;

 private:
  SitePermissionList(platform::Platform& platform, SitePermissionStore& store)
      : platform_(platform), store_(store) {}
  std::shared_ptr<platform::View> labelCell(std::string text,
                                            std::shared_ptr<platform::View> reusable);
  std::shared_ptr<platform::View> forgetCell(const Site& site,
                                             std::shared_ptr<platform::View> reusable);

  platform::Platform& platform_;
  SitePermissionStore& store_;
  std::shared_ptr<platform::Table> table_;
  NotificationCenter::Registration registration_;
};

}  // namespace wrenlight
