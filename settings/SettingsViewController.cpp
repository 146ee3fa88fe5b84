/*
 * Builds the settings grid on first use and carries out what its controls ask for. view() runs
 * loadView() once, and the actions that touch a control call view() first, so they also work
 * before the window has been shown. Their results go to the stored defaults, the autostart entry,
 * the bookmarks and the site permissions, and kSettingsDidChange is posted after the home page
 * preference has been written or removed. The two destructive actions only open a confirmation;
 * their work happens in its callback.
 */
#include "settings/SettingsViewController.h"

#include <string>
#include <utility>

#include "model/Notifications.h"
#include "model/Text.h"
#include "model/Translation.h"
#include "platform/Callbacks.h"
#include "settings/SitePermissionList.h"

namespace wrenlight {

using platform::weakly;

namespace {

constexpr platform::Insets kGridInsets{30, 20, 0, 20};
constexpr double kGridSpacing = 20;
constexpr double kHomePageRowSpacing = 8;
constexpr double kCaptionSpacing = 4;
constexpr platform::Font kRowLabelFont{13};
constexpr platform::Font kCaptionFont{11};

// The first alignment is horizontal and the second vertical: a label ends at the right edge of its
// column and starts at the top of its row.
constexpr platform::GridPlacement kLabelCell{platform::Alignment::Trailing,
                                             platform::Alignment::Leading};
constexpr platform::GridPlacement kControlCell{platform::Alignment::Leading,
                                               platform::Alignment::Leading};
// A control shorter than the row (the check box beside its label) sits in its middle.
constexpr platform::GridPlacement kShortControlCell{platform::Alignment::Leading,
                                                    platform::Alignment::Center};
constexpr platform::GridPlacement kSeparatorCell{platform::Alignment::Fill,
                                                 platform::Alignment::Leading};

// The confirming button goes in first, so that its answer is the kFirstButtonResponse the callers
// test for; on any other answer they change nothing.
platform::Alert confirmation(std::string message, std::string confirm, platform::AlertStyle style) {
  platform::Alert alert;
  alert.message = std::move(message);
  alert.buttons = {std::move(confirm), tr("Cancel")};
  alert.style = style;
  return alert;
}

}  // namespace

std::shared_ptr<SettingsViewController> SettingsViewController::create(
    platform::Platform& platform, BookmarkStore& bookmarks, NotificationCenter& notifications,
    SitePermissionStore* sitePermissions) {
  // The constructor is private, so std::make_shared cannot reach it. A shared pointer must own the
  // object, because the handlers are made from weak_from_this().
  return std::shared_ptr<SettingsViewController>(
      new SettingsViewController(platform, bookmarks, notifications, sitePermissions));
}

SettingsViewController::SettingsViewController(platform::Platform& platform,
                                               BookmarkStore& bookmarks,
                                               NotificationCenter& notifications,
                                               SitePermissionStore* sitePermissions)
    : platform_(platform),
      bookmarks_(bookmarks),
      notifications_(notifications),
      sitePermissions_(sitePermissions) {}

std::shared_ptr<platform::View> SettingsViewController::view() {
  if (!root_) {
    loadView();
  }
  return root_;
}

// ---- building the view ----

std::shared_ptr<platform::Label> SettingsViewController::rowLabel(
    std::string_view text, const std::shared_ptr<platform::View>& control) {
  // Callers pass the text marked with trNoop but untranslated; a text already translated would go
  // through tr twice.
  auto label = platform_.widgets().makeLabel(tr(text));
  label->setFont(kRowLabelFont);
  label->setTrailingAligned(true);
  // As wide as the label column, so that every label ends at its right edge, and as tall as
  // the one-line control at the top of its row, so that their texts line up.
  label->setFixedSize(kLabelColumnWidth, platform_.widgets().regularControlHeight());
  label->setLabelFor(control);
  return label;
}

std::shared_ptr<platform::Button> SettingsViewController::pushButton(
    std::string_view title, void (SettingsViewController::*action)()) {
  auto button = platform_.widgets().makeButton(tr(title));
  button->setStyle(platform::ButtonStyle::Rounded);
  // A handler that owned the controller would close a cycle, from controller to root view to
  // button to handler, and the controller would never be freed.
  button->setClickHandler(
      weakly(weak_from_this(), [action](SettingsViewController& self) { (self.*action)(); }));
  return button;
}

std::shared_ptr<platform::Stack> SettingsViewController::withCaption(
    std::shared_ptr<platform::View> control, std::string_view caption) {
  auto text = platform_.widgets().makeLabel(tr(caption));
  text->setFont(kCaptionFont);
  text->setTextColor(platform::TextColor::SecondaryLabel);
  auto stack = platform_.widgets().makeStack(platform::Orientation::Vertical);
  stack->setAlignment(platform::Alignment::Leading);
  stack->setSpacing(kCaptionSpacing);
  stack->addArrangedView(std::move(control));
  stack->addArrangedView(std::move(text));
  return stack;
}

// The controls are made before the grid, since rowLabel ties each label to a control that must
// already exist.
void SettingsViewController::loadView() {
  platform::Widgets& widgets = platform_.widgets();

  launchAtLoginCheckBox_ = widgets.makeCheckBox(tr("Launch at login"));
  launchAtLoginCheckBox_->setToggleHandler(
      weakly(weak_from_this(), [](SettingsViewController& self) { self.toggleLaunchAtLogin(); }));

  homePageTextField_ = widgets.makeTextField();
  homePageTextField_->setEditable(true);
  homePageTextField_->setPlaceholder(tr(kHomePagePlaceholder));
  homePageTextField_->setFixedSize(kHomePageFieldWidth, std::nullopt);
  homePageTextField_->setAccessibleName(tr(kHomePageLabel));
  // Without a stored home page the field starts empty. It is filled from the defaults only here,
  // so later changes to the preference have to update the field themselves.
  homePageTextField_->setText(platform_.defaults().string(kHomePageURLKey).value_or(""));
  auto homePageRow = widgets.makeStack(platform::Orientation::Horizontal);
  homePageRow->setSpacing(kHomePageRowSpacing);
  homePageRow->addArrangedView(homePageTextField_);
  homePageRow->addArrangedView(
      pushButton(trNoop("Save URL"), &SettingsViewController::saveHomePage));

  auto clear = pushButton(trNoop("Clear Cache"), &SettingsViewController::clearCache);
  auto reset = pushButton(trNoop("Reset All Data"), &SettingsViewController::resetAllData);
  reset->setTextColor(platform::TextColor::SystemRed);

  auto grid = widgets.makeGrid();
  grid->setRowSpacing(kGridSpacing);
  grid->setColumnSpacing(kGridSpacing);
  // The numbers are column, row and columns spanned: the separator below, at 0, 1, 2, starts in
  // column 0 of row 1 and covers both columns.
  grid->attach(rowLabel(kGeneralLabel, launchAtLoginCheckBox_), 0, 0, 1, kLabelCell);
  grid->attach(launchAtLoginCheckBox_, 1, 0, 1, kShortControlCell);
  grid->attach(widgets.makeSeparator(), 0, 1, 2, kSeparatorCell);
  grid->attach(rowLabel(kHomePageLabel, homePageTextField_), 0, 2, 1, kLabelCell);
  grid->attach(homePageRow, 1, 2, 1, kControlCell);
  // Rows are counted from here on because the permissions row is optional. With a permission store
  // the table is in row 3, the cache in row 4 and the reset in row 5; without one, the cache is in
  // row 3 and the reset in row 4. The control advances the count, so its label must be attached
  // before it.
  int row = 3;
  if (sitePermissions_) {
    sitePermissionList_ = SitePermissionList::create(platform_, *sitePermissions_, notifications_);
    // The label is tied to the table itself, not to the stack that withCaption puts around it.
    grid->attach(rowLabel(kSitePermissionsLabel, sitePermissionList_->table()), 0, row, 1,
                 kLabelCell);
    grid->attach(withCaption(sitePermissionList_->table(),
                             trNoop("What sites asked to do, and your answers.")),
                 1, row++, 1, kControlCell);
  }
  grid->attach(rowLabel(kWebCacheLabel, clear), 0, row, 1, kLabelCell);
  grid->attach(withCaption(clear, trNoop("Deletes cookies and local storage.")), 1, row++, 1,
               kControlCell);
  grid->attach(rowLabel(kFactoryResetLabel, reset), 0, row, 1, kLabelCell);
  grid->attach(
      withCaption(reset, trNoop("Restores bookmarks, settings and site permissions to defaults.")),
      1, row, 1, kControlCell);

  // The grid hangs from the top; what room is left stays empty below it.
  root_ = widgets.makeStack(platform::Orientation::Vertical);
  root_->setInsets(kGridInsets);
  root_->addArrangedView(grid);
  // DesktopWindow::setContent sizes its window to the frame size of the content it is given, which
  // is why the root carries one.
  root_->setFrameSize(kViewSize);
  // This calls view() again, which returns at once because root_ is already set; called any
  // earlier, it would start building the view over again without end.
  viewWillAppear();
}

// ---- launch at login ----

std::optional<AutostartEntry> SettingsViewController::autostartEntry() {
  // A relative folder would depend on the program's working directory, so it counts as none, just
  // as an empty one does. Callers have to handle the empty result.
  const std::filesystem::path folder = platform_.application().userConfigFolder();
  if (folder.empty() || !folder.is_absolute()) {
    return std::nullopt;
  }
  return AutostartEntry(bookmarks_.fileSystem(), folder);
}

void SettingsViewController::viewWillAppear() {
  view();
  std::optional<AutostartEntry> entry = autostartEntry();
  // Without a configuration folder there is no entry to ask, and the box is shown unchecked.
  launchAtLoginCheckBox_->setChecked(entry && entry->isEnabled());
}

void SettingsViewController::toggleLaunchAtLogin() {
  view();
  // The state of the box is the request: checked writes the entry, unchecked removes it.
  const bool wanted = launchAtLoginCheckBox_->isChecked();
  std::optional<AutostartEntry> entry = autostartEntry();
  Result<void> outcome = Result<void>::success();
  if (!entry) {
    // This fails in both directions, and as there is no entry to ask afterwards, the box ends up
    // unchecked even if the user has just checked it.
    outcome = Error{0, "no configuration folder to keep the autostart entry in"};
  } else if (wanted) {
    outcome = entry->enable(platform_.application().executablePath());
  } else {
    outcome = entry->disable();
  }
  if (!outcome.ok()) {
    // A failure raises no alert; apart from this log line, the only sign of it is the box being
    // set back below.
    platform_.log().log(LogLevel::Debug,
                        std::string("Settings - Failed to ") + (wanted ? "add" : "remove") +
                            " the autostart entry: " + outcome.error().description);
  }
  // The switch shows what the desktop will do, which after a failure is not what was asked.
  launchAtLoginCheckBox_->setChecked(entry && entry->isEnabled());
}

// ---- the actions ----

void SettingsViewController::saveHomePage() {
  view();
  // Stored as typed, only without the white space around it; the field keeps what it shows.
  const std::string text = trimWhitespaceAndNewlines(homePageTextField_->text());
  // Stored before the notification goes out, so that an observer that reads the preference finds
  // the new value. An empty field is stored as an empty string, whereas resetAllData removes the
  // key.
  platform_.defaults().setString(kHomePageURLKey, text);
  notifications_.post(kSettingsDidChange);
  platform::Alert saved;
  saved.message = tr("Saved");
  saved.buttons = {tr("OK")};
  // The alert has one button and nothing depends on the answer, so the response handler is left
  // empty.
  platform_.dialogs().beginAlert(saved, {});
}

void SettingsViewController::clearCache() {
  platform_.dialogs().beginAlert(
      confirmation(tr("Clear Cache?"), tr("Clear"), platform::AlertStyle::Warning),
      weakly(weak_from_this(), [](SettingsViewController& self, int response) {
        if (response != platform::kFirstButtonResponse) {
          return;
        }
        // Every web view shares the one store, so this forgets every site's cookies, storage
        // and caches; the icons' HTTP cache goes with them. Nothing reports when it is done.
        self.platform_.webEngine().removeAllWebsiteData([] {});
        self.platform_.http().clearCache();
      }));
}

void SettingsViewController::resetAllData() {
  // The callback below writes to the home page field, which exists only once the view has been
  // built.
  view();
  platform_.dialogs().beginAlert(
      confirmation(tr("Reset Everything?"), tr("Reset"), platform::AlertStyle::Critical),
      weakly(weak_from_this(), [](SettingsViewController& self, int response) {
        if (response != platform::kFirstButtonResponse) {
          return;
        }
        // The home page goes first, so the general view is blank before the menus are rebuilt.
        self.platform_.defaults().remove(kHomePageURLKey);
        // Emptied by hand, because viewWillAppear refreshes only the check box and the field would
        // go on showing the removed address.
        self.homePageTextField_->setText("");
        self.notifications_.post(kSettingsDidChange);
        // A failed save is kept in memory and told by the bookmarks file's keeper.
        static_cast<void>(self.bookmarks_.createDefaultBookmarks());
        // Every site asks again; cookies stay, as they do here (Clear Cache removes those).
        if (self.sitePermissions_) {
          self.sitePermissions_->forgetAll();
        }
      }));
}

}  // namespace wrenlight
