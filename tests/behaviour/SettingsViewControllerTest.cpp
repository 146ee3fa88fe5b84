/*
 * Works the settings pane on the fake platform, with real files in test folders, and checks what
 * its controls store, delete, ask and announce. The fixture records both notifications as they
 * arrive, if wanted with a snapshot of the state at that moment, so a test can prove what had
 * already changed when observers were told. The answer to an alert is queued before the click that
 * raises it. Write and remove errors are injected through the file system that the fixture hands
 * to the stores. The last test reaches the pane through the status bar menu, to cover the window
 * and its reuse.
 */
#include <gmock/gmock.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/AutostartEntry.h"
#include "model/DefaultBookmarks.h"
#include "model/Notifications.h"
#include "model/SitePermissionStore.h"
#include "settings/SettingsViewController.h"
#include "settings/SettingsWindowController.h"
#include "settings/SitePermissionList.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/MenuSearch.h"
#include "tests/fake/ViewSearch.h"
#include "tray/StatusBarController.h"

namespace wrenlight {
namespace {

using fake::FakeButton;
using fake::FakeCheckBox;
using fake::FakeGrid;
using fake::FakeLabel;
using fake::FakeStack;
using fake::FakeTextField;
using platform::Alignment;
using ::testing::ElementsAre;
using testing::FaultyFileSystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// The space in the path is deliberate input: the autostart entry has to quote the program's path
// to keep it in one piece.
constexpr const char* kProgram = "/opt/Wren Light/bin/wrenlight";

class SettingsViewControllerTest : public testing::ControllerTest {
 protected:
  // An empty list is replaced by one bookmark, so a test that wants an empty store calls
  // startStore itself. The folder, the program's path and the observers are in place before the
  // pane is created, so the pane finds them from its first moment.
  SettingsViewController& start(const std::vector<Bookmark>& bookmarks = {}) {
    startStore(bookmarks.empty()
                   ? std::vector<Bookmark>{bookmark("mine", "Mine", "https://mine.example/")}
                   : bookmarks);
    fake.application().setUserConfigFolder(config());
    fake.application().setExecutablePath(kProgram);
    settingsPosted_ =
        notifications.addObserver(kSettingsDidChange, [this] { record("SettingsDidChange"); });
    bookmarksPosted_ = notifications.addObserver(kBookmarksDidChange.name,
                                                 [this] { record("BookmarksDidChange"); });
    // Built in place inside the optional, because its folder and file system come from the
    // fixture. The pane gets a plain pointer to it and does not own it.
    sitePermissions_.emplace(folder(), fileSystem, fake.log(), notifications,
                             [this] { return factory.now(); });
    settings_ = SettingsViewController::create(fake, store(), notifications, &*sitePermissions_);
    settings_->view();
    return *settings_;
  }

  SettingsViewController& settings() { return *settings_; }
  SitePermissionStore& sitePermissions() { return *sitePermissions_; }
  // Not made yet: the program makes it when it first writes in it.
  fs::path config() const { return elsewhere() / "config"; }
  fs::path entryFile() const { return config() / "autostart" / "wrenlight.desktop"; }
  // Puts an entry on disk as some other program might, without going through the check box. The
  // parent folders are made first, since the configuration folder does not exist at the start.
  void givenEntry(const std::string& text) {
    fs::create_directories(entryFile().parent_path());
    testing::writeText(entryFile(), text);
  }

  FakeButton& button(const std::string& title) {
    auto* found = fake::findView<FakeButton>(settings().view(), fake::withTitle(title));
    EXPECT_NE(found, nullptr) << title;
    return *found;
  }
  FakeTextField& field() { return dynamic_cast<FakeTextField&>(*settings().homePageTextField()); }
  FakeCheckBox& launchAtLogin() {
    return dynamic_cast<FakeCheckBox&>(*settings().launchAtLoginCheckBox());
  }
  const fake::FakeDialogs::ShownAlert& onlyAlert() {
    EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
    return fake.dialogs().alerts().back();
  }

  // Called from within the notification, so `note` reads the state in the middle of the operation.
  // Without a note the bare event name is recorded, which is what tests that care about the order
  // alone compare with.
  void record(std::string event) { events.push_back(note ? event + " " + note() : event); }

  // Each post as it arrives, with what `note` says about that moment.
  std::vector<std::string> events;
  // Set after start() by the tests that use it, since it may read the field or the store, which
  // must exist by then.
  std::function<std::string()> note;

 private:
  // Members are destroyed in reverse order, so this must stay declared above the pane: the pane,
  // which was given a pointer to the store, then goes first.
  std::optional<SitePermissionStore> sitePermissions_;
  std::shared_ptr<SettingsViewController> settings_;
  NotificationCenter::Registration settingsPosted_;
  NotificationCenter::Registration bookmarksPosted_;
};

// ---- the pane ----

TEST_F(SettingsViewControllerTest, TheGridHasSixRowsOfLabelledControlsAndCaptions) {
  start();
  auto& root = dynamic_cast<FakeStack&>(*settings().view());
  EXPECT_EQ(root.frameSize(), (platform::Size{450, 560}));
  EXPECT_EQ(root.insets(), (platform::Insets{30, 20, 0, 20}));
  ASSERT_EQ(root.arrangedViews().size(), 1u);
  auto& grid = dynamic_cast<FakeGrid&>(*root.arrangedViews()[0]);
  EXPECT_EQ(grid.rowSpacing(), 20);
  EXPECT_EQ(grid.columnSpacing(), 20);
  // Five rows with a label and a control make 10 cells, and the line across both columns is the
  // 11th.
  EXPECT_EQ(grid.cells().size(), 11u);

  // Row labels end at the right of a 120-point column, each as tall as a control and naming
  // the control beside it.
  struct Row {
    // Counted from 0, as cellAt takes it after the column, while the comments here count from 1:
    // the line in "Row 2" is cellAt(0, 1).
    int row;
    std::string label;
    platform::View* named;
  };
  // Index 1 is missing because the line stands there and has no label.
  const std::vector<Row> rows{
      {0, "General:", &launchAtLogin()},
      {2, "Home Page:", &field()},
      {3, "Site Permissions:", settings().sitePermissionList()->table().get()},
      {4, "Web Cache:", &button("Clear Cache")},
      {5, "Factory Reset:", &button("Reset All Data")},
  };
  for (const Row& row : rows) {
    // A null cell has to end the test here, as the next lines dereference it.
    const FakeGrid::Cell* cell = grid.cellAt(0, row.row);
    ASSERT_NE(cell, nullptr) << row.label;
    auto& label = dynamic_cast<FakeLabel&>(*cell->view);
    EXPECT_EQ(label.text(), row.label);
    EXPECT_EQ(label.font(), (platform::Font{13}));
    EXPECT_TRUE(label.isTrailingAligned()) << row.label;
    EXPECT_EQ(label.fixedWidth(), 120) << row.label;
    EXPECT_EQ(label.fixedHeight(), fake.widgets().regularControlHeight()) << row.label;
    // Compared by address, so the label must name this very control and not another one like it.
    EXPECT_EQ(label.labelFor().get(), row.named) << row.label;
    EXPECT_EQ(cell->placement, (platform::GridPlacement{Alignment::Trailing, Alignment::Leading}));
    EXPECT_EQ(cell->columnSpan, 1);
  }

  // Row 1: the check box, in the middle of its row.
  const FakeGrid::Cell* general = grid.cellAt(1, 0);
  EXPECT_EQ(general->view.get(), &launchAtLogin());
  EXPECT_EQ(launchAtLogin().title(), "Launch at login");
  EXPECT_FALSE(launchAtLogin().isChecked());
  EXPECT_EQ(general->placement, (platform::GridPlacement{Alignment::Leading, Alignment::Center}));

  // Row 2: a line across both columns.
  const FakeGrid::Cell* line = grid.cellAt(0, 1);
  EXPECT_NE(dynamic_cast<fake::FakeSeparator*>(line->view.get()), nullptr);
  EXPECT_EQ(line->columnSpan, 2);
  EXPECT_EQ(line->placement, (platform::GridPlacement{Alignment::Fill, Alignment::Leading}));

  // Row 3: the field, 260 wide, and "Save URL", 8 apart.
  auto& homePage = dynamic_cast<FakeStack&>(*grid.at(1, 2));
  EXPECT_EQ(homePage.orientation(), platform::Orientation::Horizontal);
  EXPECT_EQ(homePage.spacing(), 8);
  ASSERT_EQ(homePage.arrangedViews().size(), 2u);
  EXPECT_EQ(homePage.arrangedViews()[0].get(), &field());
  EXPECT_EQ(homePage.arrangedViews()[1].get(), &button("Save URL"));
  EXPECT_EQ(field().fixedWidth(), 260);
  EXPECT_TRUE(field().isEditable());
  EXPECT_FALSE(field().isSearchField());
  EXPECT_EQ(field().placeholder(), "example.org or https://example.org");
  EXPECT_EQ(field().accessibleName(), "Home Page:");

  // Row 4: the sites' answers, in a table over its caption.
  auto& permissions = dynamic_cast<FakeStack&>(*grid.at(1, 3));
  ASSERT_EQ(permissions.arrangedViews().size(), 2u);
  EXPECT_EQ(permissions.arrangedViews()[0], settings().sitePermissionList()->table());
  EXPECT_EQ(dynamic_cast<FakeLabel&>(*permissions.arrangedViews()[1]).text(),
            "What sites asked to do, and your answers.");

  // Rows 5 and 6: a button over its caption, 4 apart, at the leading edge.
  struct Action {
    int row;
    std::string title;
    std::string caption;
    // Of the two actions the reset is the one in red, setting it apart from the lesser clearing of
    // the cache.
    platform::TextColor color;
  };
  const std::vector<Action> actions{
      {4, "Clear Cache", "Deletes cookies and local storage.", platform::TextColor::Label},
      {5, "Reset All Data", "Restores bookmarks, settings and site permissions to defaults.",
       platform::TextColor::SystemRed},
  };
  for (const Action& action : actions) {
    auto& stack = dynamic_cast<FakeStack&>(*grid.at(1, action.row));
    EXPECT_EQ(stack.orientation(), platform::Orientation::Vertical);
    EXPECT_EQ(stack.alignment(), Alignment::Leading);
    EXPECT_EQ(stack.spacing(), 4);
    ASSERT_EQ(stack.arrangedViews().size(), 2u);
    // The button found by its title anywhere in the pane must be the one in this row, which rules
    // out a second one elsewhere being tested in its place.
    EXPECT_EQ(stack.arrangedViews()[0].get(), &button(action.title));
    EXPECT_EQ(button(action.title).textColor(), action.color) << action.title;
    auto& caption = dynamic_cast<FakeLabel&>(*stack.arrangedViews()[1]);
    EXPECT_EQ(caption.text(), action.caption);
    EXPECT_EQ(caption.font(), (platform::Font{11}));
    EXPECT_EQ(caption.textColor(), platform::TextColor::SecondaryLabel);
  }
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(grid.cellAt(1, row)->placement,
              (platform::GridPlacement{Alignment::Leading, Alignment::Leading}))
        << row;
  }
  for (FakeButton* pushButton : fake::findViews<FakeButton>(settings().view())) {
    EXPECT_EQ(pushButton->style(), platform::ButtonStyle::Rounded) << pushButton->title();
  }
  EXPECT_THAT(fake.dialogs().alerts(), IsEmpty());
}

TEST_F(SettingsViewControllerTest, TheFieldShowsTheHomePageAsStoredWhenThePaneWasBuilt) {
  startStore({});
  // What is stored, and what the field shows. An absent and an empty preference look alike, and
  // the leading space stays: trimming belongs to saving, not to showing.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
      {std::nullopt, ""}, {"", ""}, {" start.example", " start.example"}};
  for (const auto& [stored, shown] : cases) {
    if (stored) {
      fake.defaults().setString(kHomePageURLKey, *stored);
    } else {
      fake.defaults().remove(kHomePageURLKey);
    }
    // Made directly and not by start(), because each case needs a new pane built after its
    // preference is set.
    auto pane = SettingsViewController::create(fake, store(), notifications);
    pane->view();
    EXPECT_EQ(pane->homePageTextField()->text(), shown) << stored.value_or("(absent)");
    // Built once: a later change of the preference leaves the field alone.
    fake.defaults().setString(kHomePageURLKey, "later.example");
    // Showing the pane again refreshes the check box from disk, but must not touch the field,
    // where the user may have typed something unsaved.
    pane->viewWillAppear();
    EXPECT_EQ(pane->homePageTextField()->text(), shown);
  }
}

// ---- Save URL ----

struct SaveCase {
  // `typed` is also what the field must still show after saving, while `stored` is the trimmed
  // text that the preference gets.
  const char* name;
  std::string typed;
  std::string stored;
  friend void PrintTo(const SaveCase& shown, std::ostream* out) { *out << shown.name; }
};

class SaveHomePageTest : public SettingsViewControllerTest,
                         public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveHomePageTest, StoresTheTrimmedTextThenPostsThenSaysSaved) {
  fake.defaults().setString(kHomePageURLKey, "old.example");
  start();
  // Adds the stored preference to each recorded event, so the recorded text proves that the value
  // was written before the post and not just by the end.
  note = [this] { return fake.defaults().string(kHomePageURLKey).value_or("(absent)"); };
  std::vector<std::string> postedBeforeTheAlert;
  // Copies the events when the alert comes up. If the copy equals the final list, the post came
  // before "Saved" and none followed it.
  fake.dialogs().answerNextAlertWith(
      "OK", [&](const platform::Alert&) { postedBeforeTheAlert = events; });
  ASSERT_TRUE(field().typeText(GetParam().typed));
  ASSERT_TRUE(button("Save URL").click());

  EXPECT_EQ(fake.defaults().string(kHomePageURLKey), GetParam().stored);
  // The field keeps the spaces that were typed; the trimming is done on the way to the preference.
  EXPECT_EQ(field().text(), GetParam().typed);
  EXPECT_THAT(events, ElementsAre("SettingsDidChange " + GetParam().stored));
  EXPECT_EQ(postedBeforeTheAlert, events);
  const auto& saved = onlyAlert();
  EXPECT_EQ(saved.kind, fake::FakeDialogs::Kind::Modal);
  EXPECT_EQ(saved.alert.message, "Saved");
  EXPECT_EQ(saved.alert.informativeText, "");
  EXPECT_THAT(saved.alert.buttons, ElementsAre("OK"));
}

// Trimming takes line breaks, tabs and spaces outside ASCII from both ends and leaves the inside
// alone. The text is not checked for being an address, so "Not An Address" is stored as it is.
// Empty and blank input store an empty string and do not remove the key, unlike a reset, after
// which the preference is absent.
INSTANTIATE_TEST_SUITE_P(
    Texts, SaveHomePageTest,
    ::testing::Values(SaveCase{"plain", "news.example", "news.example"},
                      SaveCase{"spaces_around", "  news.example/today \n", "news.example/today"},
                      SaveCase{"unicode_spaces", "\xC2\xA0start.example\xE3\x80\x80",
                               "start.example"},
                      SaveCase{"as_typed_otherwise", "Not An Address", "Not An Address"},
                      SaveCase{"empty", "", ""}, SaveCase{"blank", " \t\n ", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Clear Cache ----

TEST_F(SettingsViewControllerTest, ClearCacheAsksThenRemovesAllWebsiteDataAndTheIconCache) {
  fake.defaults().setString(kHomePageURLKey, "start.example");
  start();
  // Starts at a value that no count can have, so the later 0 proves both that the alert was shown
  // and that nothing had been removed by then.
  int removalsWhileAsking = -1;
  fake.dialogs().answerNextAlertWith("Clear", [&](const platform::Alert&) {
    removalsWhileAsking = fake.webEngine().websiteDataRemovalCount();
  });
  ASSERT_TRUE(button("Clear Cache").click());

  const auto& asked = onlyAlert();
  EXPECT_EQ(asked.kind, fake::FakeDialogs::Kind::Modal);
  EXPECT_EQ(asked.alert.message, "Clear Cache?");
  EXPECT_EQ(asked.alert.informativeText, "");
  EXPECT_THAT(asked.alert.buttons, ElementsAre("Clear", "Cancel"));
  EXPECT_EQ(asked.alert.style, platform::AlertStyle::Warning);
  EXPECT_EQ(removalsWhileAsking, 0);
  // One confirmed click clears two separate stores: the web engine's site data and the HTTP cache.
  EXPECT_EQ(fake.webEngine().websiteDataRemovalCount(), 1);
  EXPECT_EQ(fake.http().cacheClearCount(), 1);
  // Nothing else changes, and nothing confirms it, even once the engine is done.
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(fake.defaults().string(kHomePageURLKey), "start.example");
  EXPECT_EQ(store().bookmarks().size(), 1u);
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
}

TEST_F(SettingsViewControllerTest, ClearCacheWaitsForNothingTheEngineDoesAfterwards) {
  start();
  // The engine now keeps the removal open. The click must return all the same, with the removal
  // already asked for.
  fake.webEngine().holdWebsiteDataRemoval(true);
  fake.dialogs().answerNextAlertWith("Clear");
  ASSERT_TRUE(button("Clear Cache").click());
  EXPECT_EQ(fake.webEngine().websiteDataRemovalCount(), 1);
  // The 1 is the held removal now finishing. The alert count checked next is still that of the
  // question, so finishing adds no second alert.
  EXPECT_EQ(fake.webEngine().completeWebsiteDataRemoval(), 1);
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
  EXPECT_THAT(events, IsEmpty());
}

// ---- Reset All Data ----

TEST_F(SettingsViewControllerTest, ResetForgetsTheHomePageThenRestoresTheDefaultBookmarks) {
  fake.defaults().setString(kHomePageURLKey, "start.example");
  start({bookmark("mine", "Mine", "https://mine.example/"),
         bookmark("yours", "Yours", "https://yours.example/")});
  // Text that was never saved, so that the reset can be seen to empty the field and not just the
  // preference.
  field().typeText("unsaved.example");
  // What the observers find when each post arrives.
  note = [this] {
    // Four readings for each post: the preference, the field, the first bookmark in memory and the
    // first one on disk.
    return fake.defaults().string(kHomePageURLKey).value_or("(absent)") +
           " field=" + field().text() + " first=" + store().bookmarks().front().title + " file=" +
           decodeBookmarks(testing::readText(folder() / "bookmarks.json"))->bookmarks.front().title;
  };
  fake.dialogs().answerNextAlertWith("Reset");
  ASSERT_TRUE(button("Reset All Data").click());

  const auto& asked = onlyAlert();
  EXPECT_EQ(asked.alert.message, "Reset Everything?");
  EXPECT_EQ(asked.alert.informativeText, "");
  EXPECT_THAT(asked.alert.buttons, ElementsAre("Reset", "Cancel"));
  EXPECT_EQ(asked.alert.style, platform::AlertStyle::Critical);
  const std::string firstDefault(kDefaultBookmarks[0].title);
  // The order observers can rely on: at the first post the home page and the field are already
  // empty while the old bookmark "Mine" is still in memory and in the file. At the second post
  // both memory and file hold the defaults, so an observer may read either.
  EXPECT_THAT(events, ElementsAre("SettingsDidChange (absent) field= first=Mine file=Mine",
                                  "BookmarksDidChange (absent) field= first=" + firstDefault +
                                      " file=" + firstDefault));
  // The key is removed, not set to an empty string as saving an empty field would do.
  EXPECT_EQ(fake.defaults().string(kHomePageURLKey), std::nullopt);
  EXPECT_EQ(field().text(), "");
  ASSERT_EQ(store().bookmarks().size(), kDefaultBookmarks.size());
  for (std::size_t i = 0; i < kDefaultBookmarks.size(); ++i) {
    EXPECT_EQ(store().bookmarks()[i].title, kDefaultBookmarks[i].title);
    EXPECT_EQ(store().bookmarks()[i].url, kDefaultBookmarks[i].url);
  }
  // Site data in the web engine is left to "Clear Cache"; a reset does not remove it.
  EXPECT_EQ(fake.webEngine().websiteDataRemovalCount(), 0);
}

TEST_F(SettingsViewControllerTest, ResetPostsBothEvenWhenTheBookmarksFileCannotBeWritten) {
  start();
  // Set after start(), so that the failure meets the reset and not the setting up.
  fileSystem.failAt(FaultyFileSystem::Step::Write, ENOSPC);
  fake.dialogs().answerNextAlertWith("Reset");
  ASSERT_TRUE(button("Reset All Data").click());
  // Observers are told even though the file kept its old content; the error goes to the log and
  // does not stop the second post.
  EXPECT_THAT(events, ElementsAre("SettingsDidChange", "BookmarksDidChange"));
  EXPECT_TRUE(fake.log().contains("DEBUG: BookmarkManager - Save error"));
}

TEST_F(SettingsViewControllerTest, CancelInEitherConfirmationChangesAndPostsNothing) {
  fake.defaults().setString(kHomePageURLKey, "start.example");
  start();
  const std::string file = testing::readText(folder() / "bookmarks.json");
  field().typeText("unsaved.example");
  // Counting writes catches what comparing values would miss, such as storing the same home page
  // again. It is taken after the typing, so just the two cancelled clicks are measured.
  const int writes = fake.defaults().writeCount();
  for (const char* title : {"Clear Cache", "Reset All Data"}) {
    fake.dialogs().answerNextAlertWith("Cancel");
    ASSERT_TRUE(button(title).click());
  }
  ASSERT_EQ(fake.dialogs().alerts().size(), 2u);
  EXPECT_EQ(fake.dialogs().alerts()[0].alert.message, "Clear Cache?");
  EXPECT_EQ(fake.dialogs().alerts()[1].alert.message, "Reset Everything?");
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(fake.webEngine().websiteDataRemovalCount(), 0);
  EXPECT_EQ(fake.http().cacheClearCount(), 0);
  EXPECT_EQ(fake.defaults().string(kHomePageURLKey), "start.example");
  EXPECT_EQ(fake.defaults().writeCount(), writes);
  // Cancelling the reset also leaves unsaved typing alone.
  EXPECT_EQ(field().text(), "unsaved.example");
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), file);
}

// ---- Launch at login ----

TEST_F(SettingsViewControllerTest, TheSwitchWritesTheEntryForThisProgramAndRemovesItAgain) {
  start();
  // Shows that the pane creates nothing by being shown; the folders come with the first switch to
  // on.
  EXPECT_FALSE(fs::exists(config()));
  ASSERT_TRUE(launchAtLogin().toggle());
  EXPECT_TRUE(launchAtLogin().isChecked());
  const std::string written = testing::readText(entryFile());
  // Compared with the program's own text for this path first, then with two literal lines, so that
  // a mistake in that text itself would also show.
  EXPECT_EQ(written, autostartEntryText(kProgram));
  EXPECT_THAT(written, HasSubstr("\nExec=\"/opt/Wren Light/bin/wrenlight\"\n"));
  EXPECT_THAT(written, HasSubstr("\nX-GNOME-Autostart-enabled=true\n"));

  ASSERT_TRUE(launchAtLogin().toggle());
  EXPECT_FALSE(launchAtLogin().isChecked());
  // Switching off deletes the file and does not merely mark it as disabled.
  EXPECT_FALSE(fs::exists(entryFile()));
  EXPECT_THAT(events, IsEmpty());
  EXPECT_THAT(fake.dialogs().alerts(), IsEmpty());
}

TEST_F(SettingsViewControllerTest, EachShowingReadsWhetherTheEntryIsThereAndEnabled) {
  start();
  const std::string ours = autostartEntryText(kProgram);
  // Being there is not enough. An added "Hidden=true" switches the entry off, and an added
  // "X-GNOME-Autostart-enabled=false" does so although the text before it already says true. An
  // entry that starts another path and has no such line counts as on. The row without an entry
  // follows one that wrote a file, so there is something to remove.
  const std::vector<std::pair<std::optional<std::string>, bool>> entries{
      {ours, true},
      {ours + "Hidden=true\n", false},
      {std::nullopt, false},
      {"[Desktop Entry]\nExec=/elsewhere/wrenlight\n", true},
      {ours + "X-GNOME-Autostart-enabled=false\n", false},
  };
  for (const auto& [text, shown] : entries) {
    if (text) {
      givenEntry(*text);
    } else {
      fs::remove(entryFile());
    }
    // The same pane is shown again each time, so a state remembered from the row before would fail
    // the next one.
    settings().viewWillAppear();
    EXPECT_EQ(launchAtLogin().isChecked(), shown) << text.value_or("(no entry)");
  }
}

TEST_F(SettingsViewControllerTest, AFailedChangeLeavesTheSwitchShowingWhatTheDesktopWillDo) {
  start();
  // Fails before there is a temporary file, so no entry can come of it.
  fileSystem.failAt(FaultyFileSystem::Step::CreateTemporary, EROFS);
  // The click itself is accepted, hence true; the box is then put back to what is on disk. The
  // same holds for the failed removal further down.
  ASSERT_TRUE(launchAtLogin().toggle());
  EXPECT_FALSE(launchAtLogin().isChecked());
  EXPECT_FALSE(fs::exists(entryFile()));
  EXPECT_TRUE(fake.log().contains("DEBUG: Settings - Failed to add the autostart entry: "));

  // The fault is lifted so that the second half starts clean, with an entry on disk and the box
  // showing it.
  fileSystem.failAt(FaultyFileSystem::Step::None, 0);
  givenEntry(autostartEntryText(kProgram));
  settings().viewWillAppear();
  // The opposite direction: the entry cannot be deleted, so the program would still start at login
  // and the box must go back to checked.
  fileSystem.failAt(FaultyFileSystem::Step::Remove, EACCES);
  ASSERT_TRUE(launchAtLogin().toggle());
  EXPECT_TRUE(launchAtLogin().isChecked());
  EXPECT_TRUE(fs::exists(entryFile()));
  EXPECT_TRUE(fake.log().contains("DEBUG: Settings - Failed to remove the autostart entry: "));
  EXPECT_THAT(fake.dialogs().alerts(), IsEmpty());
}

TEST_F(SettingsViewControllerTest, WithoutAKnownProgramOrConfigurationFolderNothingIsWritten) {
  start();
  // start() has set a path, so it is taken away afterwards. Without one there is nothing to put in
  // the entry, and not even the folder is made.
  fake.application().setExecutablePath("");
  ASSERT_TRUE(launchAtLogin().toggle());
  EXPECT_FALSE(launchAtLogin().isChecked());
  EXPECT_FALSE(fs::exists(config()));
  EXPECT_TRUE(fake.log().contains("the program's own path is not known"));

  fake.application().setExecutablePath(kProgram);
  // An empty and a relative folder are treated alike. A relative one would depend on the directory
  // the program was started in.
  for (const fs::path& folder : {fs::path(), fs::path("relative/config")}) {
    // Without this, the message from the first folder would satisfy the check for the second.
    fake.log().clear();
    fake.application().setUserConfigFolder(folder);
    ASSERT_TRUE(launchAtLogin().toggle());
    EXPECT_FALSE(launchAtLogin().isChecked()) << folder;
    EXPECT_TRUE(fake.log().contains("no configuration folder")) << folder;
  }
  // Would exist below the current directory if the relative path had been used.
  EXPECT_FALSE(fs::exists("relative"));
}

// ---- the window ----

TEST_F(SettingsViewControllerTest, SettingsIsOneFloatingWindowShownAgainWithWhatWasTyped) {
  // start() is not used, because here the status bar controller makes the pane. The fixture's
  // settings() is therefore unset, and the controls are reached through the window controller.
  startStore({});
  fake.application().setUserConfigFolder(config());
  auto controller = StatusBarController::create(fake, store(), notifications);
  const platform::Menu& menu = *fake.statusBar().item("wrenlight")->menu();
  // Windows are counted against this number, so the test does not depend on whether others exist
  // already.
  const std::size_t windowsBefore = fake.windows().size();
  ASSERT_TRUE(fake::choose(menu, {"Settings..."}));

  ASSERT_EQ(fake.windows().size(), windowsBefore + 1);
  std::shared_ptr<fake::FakeWindow> window = fake.windows().back();
  EXPECT_EQ(window->title(), "Settings");
  EXPECT_EQ(window->contentRect().size, (platform::Size{450, 560}));
  EXPECT_EQ(window->style(), (platform::WindowStyle{true, true, false, false}));
  EXPECT_EQ(window->level(), platform::WindowLevel::Floating);
  EXPECT_EQ(window->centerCount(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->orderFrontCount(), 1);
  EXPECT_EQ(fake.application().activationCount(), 1);
  SettingsWindowController* shown = controller->settingsWindowController();
  ASSERT_NE(shown, nullptr);
  SettingsViewController& pane = *shown->settingsViewController();
  EXPECT_EQ(window->content(), pane.view());
  // Both references are used again after the window is closed and reopened, which works because
  // the pane is kept and not rebuilt.
  auto& typed = dynamic_cast<FakeTextField&>(*pane.homePageTextField());
  auto& box = dynamic_cast<FakeCheckBox&>(*pane.launchAtLoginCheckBox());
  EXPECT_FALSE(box.isChecked());

  // Closed with unsaved text, and meanwhile the entry made elsewhere.
  typed.typeText("half typed");
  ASSERT_TRUE(window->userCloses());
  givenEntry(autostartEntryText(kProgram));
  ASSERT_TRUE(fake::choose(menu, {"Settings..."}));
  EXPECT_EQ(fake.windows().size(), windowsBefore + 1);
  // The same controller as before, so the second choice in the menu found the existing window and
  // made no new one.
  EXPECT_EQ(controller->settingsWindowController(), shown);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->orderFrontCount(), 2);
  // Centred the first time and not again, so a window the user has moved stays where it was put.
  EXPECT_EQ(window->centerCount(), 1);
  // The two controls differ on reopening: the field keeps its unsaved text, while the box is read
  // again from disk and finds the entry made in the meantime.
  EXPECT_EQ(typed.text(), "half typed");
  EXPECT_TRUE(box.isChecked());
  EXPECT_EQ(fake.application().activationCount(), 2);
}

}  // namespace
}  // namespace wrenlight
