/*
 * Fills a three-column table from the site permission store, which stays the only holder of the
 * data. The factory builds the table, makes the list its data source and subscribes to the change
 * notification; from then on the table asks for the row count and the cells. A click on a row's
 * button only tells the store to forget the site, and the rows are read again when the
 * notification arrives.
 */
#include "settings/SitePermissionList.h"

#include <utility>

#include "model/Translation.h"
#include "platform/Callbacks.h"

namespace wrenlight {

using platform::weakly;

namespace {

constexpr double kRowHeight = 28;
constexpr double kSiteColumnWidth = 100;
constexpr double kAnswersColumnWidth = 120;
constexpr double kForgetColumnWidth = 70;

}  // namespace

std::shared_ptr<SitePermissionList> SitePermissionList::create(platform::Platform& platform,
                                                               SitePermissionStore& store,
                                                               NotificationCenter& notifications) {
  // The shared pointer must exist before the rest of the setup: weak_from_this() would be empty
  // inside the constructor, and the table needs a shared data source.
  std::shared_ptr<SitePermissionList> list(new SitePermissionList(platform, store));
  list->table_ = platform.widgets().makeTable();
  list->table_->addColumn(std::string(kSiteColumn), tr("Site"), kSiteColumnWidth);
  list->table_->addColumn(std::string(kAnswersColumn), tr("Answers"), kAnswersColumnWidth);
  list->table_->addColumn(std::string(kForgetColumn), "", kForgetColumnWidth);
  list->table_->setRowHeight(kRowHeight);
  list->table_->setFixedSize(kTableSize.width, kTableSize.height);
  list->table_->setAccessibleName(tr("Site Permissions"));
  list->table_->setDataSource(list);
  // The list owns this registration, so the callback refers back to it weakly; a strong reference
  // would keep the list alive through its own member.
  list->registration_ = notifications.addObserver(
      kSitePermissionsDidChange,
      weakly(list->weak_from_this(), [](SitePermissionList& self) { self.table_->reloadData(); }));
  list->table_->reloadData();
  return list;
}

std::string SitePermissionList::answersText(const SitePermissions& site) {
  std::string text;
  for (const PermissionAnswer& answer : site.answers) {
    // The text is empty only before the first answer, so separators fall between answers; a site
    // without answers gives an empty string.
    if (!text.empty()) {
      text += ", ";
    }
    // TRANSLATORS: %s is what a site asked for: "Notifications", "Camera"...
    text += formatText(answer.allowed ? tr("%s: Allowed") : tr("%s: Not Allowed"),
                       {tr(permissionKindTitle(answer.kind))});
  }
  return text;
}

int SitePermissionList::numberOfRows() {
  return static_cast<int>(store_.sites().size());
}

std::shared_ptr<platform::View> SitePermissionList::viewForCell(
    std::string_view columnId, int row, std::shared_ptr<platform::View> reusable) {
  // The negative test comes first because a cast of -1 to size_t gives a huge number. With two
  // sites, rows 0 and 1 pass and row 2 gets no view.
  if (row < 0 || static_cast<std::size_t>(row) >= store_.sites().size()) {
    return nullptr;
  }
  const SitePermissions& site = store_.sites()[static_cast<std::size_t>(row)];
  if (columnId == kSiteColumn) {
    return labelCell(site.site.shownName(), std::move(reusable));
  }
  if (columnId == kAnswersColumn) {
    return labelCell(answersText(site), std::move(reusable));
  }
  if (columnId == kForgetColumn) {
    return forgetCell(site.site, std::move(reusable));
  }
  return nullptr;
}

std::shared_ptr<platform::View> SitePermissionList::labelCell(
    std::string text, std::shared_ptr<platform::View> reusable) {
  // The cast gives null for a missing view and for one of another type; both cases make a new
  // label.
  std::shared_ptr<platform::Label> label = std::dynamic_pointer_cast<platform::Label>(reusable);
  if (!label) {
    label = platform_.widgets().makeLabel();
    label->setTruncatesTail(true);
  }
  // A cut text is read whole in the tool tip.
  label->setToolTip(text);
  // Moved only now, because the tool tip needed the text too.
  label->setText(std::move(text));
  return label;
}

std::shared_ptr<platform::View> SitePermissionList::forgetCell(
    const Site& site, std::shared_ptr<platform::View> reusable) {
  std::shared_ptr<platform::Button> button = std::dynamic_pointer_cast<platform::Button>(reusable);
  if (!button) {
    button = platform_.widgets().makeButton(tr(kForgetButton));
    button->setStyle(platform::ButtonStyle::Rounded);
  }
  // The button of a reused row forgets the site the row shows now.
  button->setAccessibleName(formatText(tr("Forget %s"), {site.shownName()}));
  // The handler copies the site, since the reference points into the store's list, which can
  // change before the click. A row number could by then mean another site.
  button->setClickHandler(
      weakly(weak_from_this(), [site](SitePermissionList& self) { self.store_.forget(site); }));
  return button;
}

}  // namespace wrenlight
