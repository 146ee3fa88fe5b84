/*
 * Drives AppDelegate on the fake platform with lists of command line actions and checks what comes
 * of them: the popover and its anchor, window titles, opened URLs and log lines. launch() writes
 * bookmarks.json, builds the delegate and runs the fake application's pending tasks, in that
 * order, because the launch steps happen only in those tasks. Actions given earlier wait for them,
 * while later ones take effect at once. MenuActionTest puts three actions through one
 * parameterised body, and OpenBookmarkTest opens four differently flagged bookmarks by id.
 */
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "model/BookmarkCodec.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/ViewSearch.h"
#include "tray/StatusBarController.h"

namespace wrenlight {
namespace {

using Kind = CommandLineAction::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a command line asks of the program, through the application delegate on the fake
// platform: the program's own, and those a later start hands over.
class CommandLineActionsTest : public testing::ControllerTest {
 public:
  // The program as it runs once its launch steps are done, over `bookmarks`.
  void launch(const std::vector<Bookmark>& bookmarks) {
    // The file has to be in place first, since the launch steps read it when the pending tasks
    // run.
    writeBookmarks(bookmarks);
    delegate_ = std::make_unique<AppDelegate>(fake, folder(), fileSystem, factory);
    fake.application().run([this] { delegate_->applicationDidFinishLaunching(); });
    fake.application().finishLaunching();
    // finishLaunching() alone leaves the delegate without a bookmark store; this pass carries out
    // the launch steps, so controller() must not be used before it.
    fake.application().runPendingTasks();
  }
  void writeBookmarks(const std::vector<Bookmark>& bookmarks) {
    std::filesystem::create_directories(folder());
    testing::writeText(folder() / "bookmarks.json",
                       *encodeBookmarks({bookmarks}, JsonLayout::Compact));
  }

  StatusBarController& controller() { return *delegate_->statusBarController(); }
  // The cast to a reference throws if the popover is not the fake one, so a wrong platform fails
  // the test instead of giving a null pointer.
  fake::FakePopover& popover() { return dynamic_cast<fake::FakePopover&>(controller().popover()); }
  // Needs an item that exists: the lookup gives null for an unknown id, and the result is
  // dereferenced here.
  platform::Anchor anchorOf(const std::string& stableId) {
    return fake.statusBar().item(stableId)->anchor();
  }
  // Keeps the order of visibleWindows(), which the ElementsAre checks with two titles depend on.
  std::vector<std::string> visibleWindowTitles() const {
    std::vector<std::string> titles;
    for (const auto& window : fake.visibleWindows()) {
      titles.push_back(window->title());
    }
    return titles;
  }

  // Declared in the derived class, so it is destroyed before the fake platform, the file system
  // and the factory that the base class owns and the delegate was built with.
  std::unique_ptr<AppDelegate> delegate_;
};

// ---- the actions of the tray menu ----

struct MenuActionCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  Kind kind;
  // What the entry of that name in the tray menu shows.
  std::function<void(CommandLineActionsTest&)> expectShown;
};

// GoogleTest finds this by argument-dependent lookup and shows the case by its name in failure
// messages.
void PrintTo(const MenuActionCase& c, std::ostream* out) {
  *out << c.name;
}

class MenuActionTest : public CommandLineActionsTest,
                       public ::testing::WithParamInterface<MenuActionCase> {};

TEST_P(MenuActionTest, DoesWhatTheMenusEntryDoes) {
  launch({bookmark("A", "Alpha", "https://a.example/")});
  // Nothing may be open beforehand, or expectShown could pass on something the launch had opened.
  ASSERT_FALSE(popover().isShown());
  ASSERT_THAT(visibleWindowTitles(), IsEmpty());

  delegate_->performCommandLineActions({{GetParam().kind, ""}});
  GetParam().expectShown(*this);
}

// The lambdas stand outside the fixture class, which is why its helpers are public. A failed
// ASSERT inside one leaves only that lambda, which is enough here because the test body does
// nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Actions, MenuActionTest,
    ::testing::Values(
        MenuActionCase{"open_browser", Kind::OpenBrowser,
                       [](CommandLineActionsTest& self) {
                         ASSERT_TRUE(self.popover().isShown());
                         EXPECT_EQ(self.popover().content(),
                                   self.controller().generalBrowserViewController()->view());
                         // The general browser hangs from the main tray item, the one with no
                         // bookmark id after its name.
                         EXPECT_EQ(self.popover().anchor(), self.anchorOf("wrenlight"));
                         EXPECT_THAT(self.visibleWindowTitles(), IsEmpty());
                       }},
        MenuActionCase{"bookmarks_manager", Kind::BookmarksManager,
                       [](CommandLineActionsTest& self) {
                         EXPECT_THAT(self.visibleWindowTitles(), ElementsAre("Bookmarks Manager"));
                         EXPECT_FALSE(self.popover().isShown());
                       }},
        MenuActionCase{"settings", Kind::Settings,
                       [](CommandLineActionsTest& self) {
                         EXPECT_THAT(self.visibleWindowTitles(), ElementsAre("Settings"));
                         EXPECT_FALSE(self.popover().isShown());
                       }}),
    [](const auto& param) { return std::string(param.param.name); });

// Two batches arrive too early, one before run() and one before the first pass of pending tasks.
// Both have to be kept, in order, until the launch steps have built the store and the tray item.
TEST_F(CommandLineActionsTest, ActionsThatComeBeforeTheLaunchStepsRunRightAfterThem) {
  writeBookmarks({bookmark("A", "Alpha", "https://a.example/")});
  delegate_ = std::make_unique<AppDelegate>(fake, folder(), fileSystem, factory);
  // The program's own command line, and a later start's that arrives before the first pass.
  delegate_->performCommandLineActions({{Kind::Settings, ""}});
  fake.application().run([this] { delegate_->applicationDidFinishLaunching(); });
  delegate_->performCommandLineActions({{Kind::BookmarksManager, ""}});
  fake.application().finishLaunching();
  // No window and no store yet shows that the actions were put off, not carried out on a
  // half-started program.
  EXPECT_THAT(visibleWindowTitles(), IsEmpty());
  EXPECT_FALSE(delegate_->bookmarkStore());

  fake.application().runPendingTasks();
  ASSERT_NE(fake.statusBar().item("wrenlight"), nullptr);
  // The order of arrival is kept across the two batches: Settings came first.
  EXPECT_THAT(visibleWindowTitles(), ElementsAre("Settings", "Bookmarks Manager"));
  EXPECT_TRUE(fake.log().contains("AppDelegate: Application started successfully with icon"));

  // Once started, they are not run again.
  delegate_->performCommandLineActions({});
  // An empty batch would bring out anything left in the queue. windows() also counts closed
  // windows, so a third one could not go unnoticed.
  EXPECT_EQ(fake.windows().size(), 2u);
}

TEST_F(CommandLineActionsTest, TheVersionLineCarriesTheVersionTheAboutWindowShows) {
  launch({});
  controller().showAbout();
  const std::string line = CommandLine::versionLine();
  const std::string_view name = "Wrenlight ";
  // Must hold before the cut below. The prefix ends in a space and the line in a newline, so a
  // line that passes has at least 11 characters and the length cannot wrap below zero.
  ASSERT_TRUE(line.starts_with(name) && line.ends_with("\n")) << line;
  // Drops the 10 characters of the name and the final newline: "Wrenlight 1.4.4 (Build 10)" with
  // its newline has 27 characters, so 27 - 10 - 1 leaves the 16 of "1.4.4 (Build 10)".
  const std::string version = line.substr(name.size(), line.size() - name.size() - 1);
  EXPECT_NE(fake::findView<fake::FakeLabel>(fake.windows().back()->content(),
                                            fake::withText("Version " + version)),
            nullptr);
}

// ---- --open <id> ----

// The bookmarks --open is tried on, one for each way a click on a tray icon opens one.
class OpenBookmarkTest : public CommandLineActionsTest {
 protected:
  void SetUp() override {
    Bookmark system = bookmark("S", "System", "s.example/page");
    system.openInSystemBrowser = true;
    system.isAddedToMenuBar = true;
    Bookmark own = bookmark("I", "Own Item", "https://i.example/");
    own.isAddedToMenuBar = true;
    Bookmark pinned = bookmark("P", "Pinned Only", "https://p.example/");
    pinned.isPinned = true;
    Bookmark detached = bookmark("D", "Prefers Window", "https://d.example/");
    detached.prefersDetached = true;
    launch({system, own, pinned, detached});
    ASSERT_NE(fake.statusBar().item("wrenlight-I"), nullptr);
    ASSERT_EQ(fake.statusBar().item("wrenlight-P"), nullptr);
    ASSERT_NE(anchorOf("wrenlight-I"), anchorOf("wrenlight"));
  }

  void open(const std::string& id) {
    delegate_->performCommandLineActions({{Kind::OpenBookmark, id}});
  }
  // Throws if the bookmark has no view controller, so the tests call it after open().
  std::shared_ptr<platform::View> viewOf(const std::string& id) {
    return controller().browserViewControllers().at(id)->view();
  }
};

TEST_F(OpenBookmarkTest, OneFlaggedForTheSystemBrowserOpensThere) {
  open("S");
  EXPECT_THAT(fake.workspace().openedURLs(), ElementsAre("https://s.example/page"));
  EXPECT_FALSE(popover().isShown());
  EXPECT_THAT(visibleWindowTitles(), IsEmpty());
}

TEST_F(OpenBookmarkTest, OneWithATrayItemOfItsOwnHangsFromThatItem) {
  open("I");
  ASSERT_TRUE(popover().isShown());
  EXPECT_EQ(popover().content(), viewOf("I"));
  EXPECT_EQ(popover().anchor(), anchorOf("wrenlight-I"));
}

TEST_F(OpenBookmarkTest, OneWithoutATrayItemHangsFromTheMainItem) {
  open("P");
  ASSERT_TRUE(popover().isShown());
  EXPECT_EQ(popover().content(), viewOf("P"));
  EXPECT_EQ(popover().anchor(), anchorOf("wrenlight"));
}

TEST_F(OpenBookmarkTest, OneThatPrefersAWindowOpensInOne) {
  open("D");
  EXPECT_THAT(visibleWindowTitles(), ElementsAre("Prefers Window"));
  EXPECT_EQ(fake.visibleWindows().front()->content(), viewOf("D"));
  EXPECT_FALSE(popover().isShown());
}

// Covers a bookmark with its own tray item and one without; for both, the open window takes
// precedence over the popover.
TEST_F(OpenBookmarkTest, AnOpenDetachedWindowIsBroughtForward) {
  for (const std::string id : {"I", "P"}) {
    controller().openDetachedWindow(*delegate_->bookmarkStore()->bookmarkWithId(id));
    fake::FakeWindow& window = *fake.windows().back();
    // Opening the window already orders it to the front, so the check compares with the count
    // taken just before.
    const int fronts = window.orderFrontCount();
    open(id);
    EXPECT_EQ(window.orderFrontCount(), fronts + 1) << id;
    EXPECT_FALSE(popover().isShown()) << id;
  }
  // The first window stays open through the second round, and neither call to open() added
  // another.
  EXPECT_EQ(fake.visibleWindows().size(), 2u);
}

TEST_F(OpenBookmarkTest, AnIdNoBookmarkHasIsLoggedAndDoesNothingElse) {
  // The launch has already logged lines and may have activated the application, so both are
  // measured from here and only what open() adds is compared.
  const std::size_t lines = fake.log().lines().size();
  const int activations = fake.application().activationCount();
  open("nobody");
  EXPECT_THAT(
      std::vector<std::string>(fake.log().lines().begin() + lines, fake.log().lines().end()),
      ElementsAre("DEBUG: StatusBar - No bookmark with id nobody to open"));
  EXPECT_FALSE(popover().isShown());
  // Counts showings, so a popover that opened and closed again would be caught too.
  EXPECT_EQ(popover().showCount(), 0);
  EXPECT_THAT(visibleWindowTitles(), IsEmpty());
  EXPECT_THAT(fake.workspace().openedURLs(), IsEmpty());
  EXPECT_EQ(fake.application().activationCount(), activations);
}

}  // namespace
}  // namespace wrenlight
