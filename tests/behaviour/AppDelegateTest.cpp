/*
 * Runs the application delegate on the fake platform, but with the real file system in a temporary
 * folder. The launch tests send the finish-launching event and then run the pending tasks, because
 * the delegate defers its work to that pass; before it there are no stores, status items or menu
 * to look at. The last test needs no launch and checks the static main menu alone.
 */
#include <gmock/gmock.h>

#include "app/AppDelegate.h"
#include "model/DefaultBookmarks.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/MenuSearch.h"

namespace wrenlight {
namespace {

using ::testing::ElementsAre;

class AppDelegateTest : public testing::ControllerTest {
 protected:
  testing::TemporaryFolder data_;
  PosixFileSystem fileSystem_;
};

TEST_F(AppDelegateTest, LaunchStepsRunOnTheNextPassInTheirOrder) {
  // Nothing here creates the "Wrenlight" subfolder, so the launch has to make it before the
  // bookmarks can be saved.
  AppDelegate delegate(fake, data_ / "Wrenlight", fileSystem_, factory);
  fake.application().run([&] { delegate.applicationDidFinishLaunching(); });
  fake.application().finishLaunching();

  // Nothing happened inside the event.
  EXPECT_TRUE(fake.statusBar().items().empty());
  EXPECT_FALSE(delegate.bookmarkStore());
  EXPECT_FALSE(delegate.bookmarkTrayItems());
  EXPECT_FALSE(fake.application().mainMenu());

  // This pass runs the deferred launch steps; the checks below hold only after it.
  fake.application().runPendingTasks();
  EXPECT_TRUE(fake.application().isAccessory());
  EXPECT_TRUE(fake.visibleWindows().empty());

  // The first start wrote the defaults, and the menu built from them lists the pinned ones.
  EXPECT_TRUE(std::filesystem::exists(data_ / "Wrenlight" / "bookmarks.json"));
  // Stops the test on a missing item, because the next line dereferences it.
  ASSERT_NE(fake.statusBar().item("wrenlight"), nullptr);
  const platform::Menu& menu = *fake.statusBar().item("wrenlight")->menu();
  for (const DefaultBookmark& entry : kDefaultBookmarks) {
    EXPECT_NE(fake::findItem(menu, {std::string(entry.title), "Open in System Browser"}), nullptr);
  }
  // The match is exact and ordered, so an additional log line during launch fails the test as
  // well.
  EXPECT_THAT(fake.log().lines(),
              ElementsAre("DEBUG: BookmarkManager - Saved 5 bookmarks",
                          "AppDelegate: Application started successfully with icon"));
}

TEST_F(AppDelegateTest, TheBookmarkItemsComeRightAfterTheStatusBarControllerAndReachIt) {
  AppDelegate delegate(fake, data_ / "Wrenlight", fileSystem_, factory);
  fake.application().run([&] { delegate.applicationDidFinishLaunching(); });
  fake.application().finishLaunching();
  fake.application().runPendingTasks();

  // The main item first, then one per flagged default bookmark, in list order.
  std::vector<std::string> made;
  for (const auto& item : fake.statusBar().allItems()) {
    made.push_back(item->stableId());
  }
  std::vector<std::string> expected{"wrenlight"};
  // The expected ids come from the store, not from a fixed list, as the default records' ids are
  // not known here.
  for (const Bookmark& bookmark : delegate.bookmarkStore()->menuBarBookmarks()) {
    expected.push_back("wrenlight-" + bookmark.id);
  }
  // The main item plus three bookmarks. Without this count, an empty bookmark list would agree
  // with a tray that made no bookmark items.
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(made, expected);
  ASSERT_TRUE(delegate.bookmarkTrayItems());
  EXPECT_EQ(delegate.bookmarkTrayItems()->delegate().lock(), delegate.statusBarController());

  // A left click opens the bookmark in the popover, hanging below the clicked item.
  fake::FakeStatusItem& item = *fake.statusBar().allItems().at(2);
  // Index 2 is the second bookmark's item, since the main item has index 0. The anchor is set
  // before the click so that the popover can be checked against known coordinates.
  item.setAnchor({{{1200, 0}, {24, 24}}});
  ASSERT_TRUE(item.click(platform::MouseButton::Left));
  auto& popover = dynamic_cast<fake::FakePopover&>(delegate.statusBarController()->popover());
  EXPECT_TRUE(popover.isShown());
  EXPECT_EQ(popover.anchor(), (platform::Anchor{{{1200, 0}, {24, 24}}}));
  // Cutting the "wrenlight-" prefix from the stable id leaves the bookmark id, the key under which
  // the controller keeps its browser views.
  const std::string clickedId = item.stableId().substr(std::string("wrenlight-").size());
  EXPECT_EQ(popover.content(),
            delegate.statusBarController()->browserViewControllers().at(clickedId)->view());
}

// The Edit submenu has seven rows: six commands and one separator. Undo and Redo share a letter
// and differ only in its case.
TEST_F(AppDelegateTest, TheMainMenuCarriesTheSevenEditingCommands) {
  const platform::Menu menu = AppDelegate::makeMainMenu();
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(menu[0].title, "");
  ASSERT_EQ(menu[0].submenu.size(), 1u);
  const platform::MenuItem& edit = menu[0].submenu[0];
  EXPECT_EQ(edit.title, "Edit");
  using platform::EditCommand;
  using Row = std::tuple<std::string, std::string, std::optional<EditCommand>>;
  std::vector<Row> rows;
  for (const platform::MenuItem& item : edit.submenu) {
    // Separators become one fixed row, so the comparison does not depend on what title or key a
    // separator carries.
    rows.push_back(item.isSeparator() ? Row{"---", "", std::nullopt}
                                      : Row{item.title, item.keyEquivalent, item.command});
  }
  EXPECT_THAT(
      rows, ElementsAre(Row{"Undo", "z", EditCommand::Undo}, Row{"Redo", "Z", EditCommand::Redo},
                        Row{"---", "", std::nullopt}, Row{"Cut", "x", EditCommand::Cut},
                        Row{"Copy", "c", EditCommand::Copy}, Row{"Paste", "v", EditCommand::Paste},
                        Row{"Select All", "a", EditCommand::SelectAll}));
}

}  // namespace
}  // namespace wrenlight
