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
  AppDelegate delegate(fake, data_ / "Wrenlight", fileSystem_, factory);
  fake.application().run([&] { delegate.applicationDidFinishLaunching(); });
  fake.application().finishLaunching();

  // Nothing happened inside the event.
  EXPECT_TRUE(fake.statusBar().items().empty());
  EXPECT_FALSE(delegate.bookmarkManager());
  EXPECT_FALSE(fake.application().mainMenu());

  fake.application().runPendingTasks();
  EXPECT_TRUE(fake.application().isAccessory());
  EXPECT_TRUE(fake.visibleWindows().empty());

  // The first start wrote the defaults, and the menu built from them lists the pinned ones.
  EXPECT_TRUE(std::filesystem::exists(data_ / "Wrenlight" / "bookmarks.json"));
  ASSERT_EQ(fake.statusBar().items().size(), 1u);
  const platform::Menu& menu = *fake.statusBar().item("wrenlight")->menu();
  for (const DefaultBookmark& entry : kDefaultBookmarks) {
    EXPECT_NE(fake::findItem(menu, {std::string(entry.title), "Open in System Browser"}), nullptr);
  }
  EXPECT_THAT(fake.log().lines(),
              ElementsAre("DEBUG: BookmarkManager - Saved 5 bookmarks",
                          "AppDelegate: Application started successfully with icon"));
}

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
