/*
 * Exercises the tray controller from its menu and status items through to the popover, the
 * bookmark views, the manager window and the system browser. A test fills the bookmark store,
 * creates the controller over it, then chooses menu entries by title or calls the controller
 * directly. The effects are read from the fakes, often as counts of loads, shows, content changes
 * or activations, because a needless repeat would leave the final state looking right. Bookmark
 * views are kept by bookmark id apart from the general browser view, and one popover shows them in
 * turn. Two parameterized groups compare the ways of opening the popover and the handling of
 * Escape.
 */
#include <gmock/gmock.h>

#include <cerrno>
#include <functional>

#include "bookmark_list/BookmarkListWindowController.h"
#include "model/Notifications.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/MenuSearch.h"
#include "tests/fake/ViewSearch.h"
#include "tray/StatusBarController.h"

namespace wrenlight {
namespace {

using fake::FakeWebView;
using ::testing::ElementsAre;

// start() has to run before the other helpers, since they reach through the controller or the
// status item it creates.
class StatusBarControllerTest : public testing::ControllerTest {
 protected:
  // The store is filled first, so the menu already lists the pinned bookmarks when the controller
  // is created.
  StatusBarController& start(const std::vector<Bookmark>& bookmarks) {
    startStore(bookmarks);
    controller_ = StatusBarController::create(fake, store(), notifications);
    return *controller_;
  }

  fake::FakeStatusItem& mainItem() { return *fake.statusBar().item("wrenlight"); }
  const platform::Menu& menu() { return *mainItem().menu(); }
  // The cast is to a reference, so a popover of another type throws std::bad_cast instead of
  // giving null.
  fake::FakePopover& popover() { return dynamic_cast<fake::FakePopover&>(controller_->popover()); }
  static FakeWebView& web(const std::shared_ptr<BrowserViewController>& view) {
    return dynamic_cast<FakeWebView&>(*view->webView());
  }
  // The path names an entry and then, if wanted, its submenu entry. A failed assertion leaves this
  // helper but not the calling test, which goes on with its own checks.
  void choose(const std::vector<std::string>& path) {
    ASSERT_TRUE(fake::choose(menu(), path)) << path.back();
  }

  Bookmark pinned(const std::string& id, const std::string& title, const std::string& url) {
    Bookmark b = bookmark(id, title, url);
    b.isPinned = true;
    return b;
  }

  // Shared ownership lets a test drop the controller while copies of its menu are still around.
  std::shared_ptr<StatusBarController> controller_;
};

TEST_F(StatusBarControllerTest, MenuWithoutPinnedBookmarks) {
  start({bookmark("A", "Unpinned", "https://a.example/")});
  EXPECT_THAT(fake::titles(menu()),
              ElementsAre("Open Browser", "Bookmarks Manager", "---", "No Pinned Bookmarks", "---",
                          "Settings...", "About", "---", "Quit"));
  // The placeholder is there to be read, not chosen.
  EXPECT_FALSE(fake::findItem(menu(), {"No Pinned Bookmarks"})->isEffectivelyEnabled());
  const std::vector<std::pair<const char*, const char*>> keys{{"Open Browser", "b"},
                                                              {"Bookmarks Manager", "m"},
                                                              {"Settings...", ","},
                                                              {"About", ""},
                                                              {"Quit", "q"}};
  for (const auto& [title, key] : keys) {
    EXPECT_EQ(fake::findItem(menu(), {title})->keyEquivalent, key) << title;
  }
}

TEST_F(StatusBarControllerTest, PinnedSectionListsPinnedBookmarksInStoredOrder) {
  std::vector<Bookmark> bookmarks;
  for (int i = 0; i < 10; ++i) {
    bookmarks.push_back(bookmark("id" + std::to_string(i), "Site " + std::to_string(i),
                                 "https://s" + std::to_string(i) + ".example/"));
  }
  // The order of these assignments has no effect: the menu lists positions 2, 5 and 7 as stored.
  bookmarks[7].isPinned = bookmarks[2].isPinned = bookmarks[5].isPinned = true;
  bookmarks[5].title = bookmarks[2].title;  // two entries with one title
  start(bookmarks);

  EXPECT_THAT(
      fake::titles(menu()),
      ElementsAre("Open Browser", "Bookmarks Manager", "---", "Pinned Quick Access:", "Site 2",
                  "Site 2", "Site 7", "---", "Settings...", "About", "---", "Quit"));
  // Index 3 is the heading, which cannot be chosen.
  EXPECT_FALSE(menu()[3].isEffectivelyEnabled());
  // Each entry and its submenu entry carry their own bookmark, even where titles repeat.
  const std::vector<std::string> carried{"2", "5", "7"};
  for (std::size_t i = 0; i < carried.size(); ++i) {
    // Four items come before the pinned ones, so they stand at 4, 5 and 6. The entry is copied, so
    // choosing it does not depend on the menu staying as it is.
    const platform::MenuItem entry = menu()[4 + i];
    ASSERT_EQ(entry.submenu.size(), 1u);
    EXPECT_EQ(entry.submenu[0].title, "Open in System Browser");
    EXPECT_EQ(entry.submenu[0].symbol, platform::Symbol::Browser);
    // Chosen as an item and not by title, because "Site 2" names two entries and a search could
    // not tell them apart.
    ASSERT_TRUE(fake::choose(entry));
    EXPECT_EQ(popover().content(),
              controller_->browserViewControllers().at("id" + carried[i])->view());
    ASSERT_TRUE(fake::choose(entry.submenu[0]));
    EXPECT_EQ(fake.workspace().openedURLs().back(), "https://s" + carried[i] + ".example/");
  }
}

TEST_F(StatusBarControllerTest, EntriesATitleDoesNotNameCarryADescriptionForScreenReaders) {
  std::vector<Bookmark> bookmarks{bookmark("t", "Titled", "https://titled.example/"),
                                  bookmark("u", "", "https://untitled.example/"),
                                  bookmark("s", " \n", "https://spaces.example/")};
  bookmarks[0].isPinned = bookmarks[1].isPinned = bookmarks[2].isPinned = true;
  start(bookmarks);
  ASSERT_THAT(fake::titles(menu()), ElementsAre("Open Browser", "Bookmarks Manager", "---",
                                                "Pinned Quick Access:", "Titled", "", " \n", "---",
                                                "Settings...", "About", "---", "Quit"));
  // A pinned bookmark without a title (or with blanks only) is read by its address; its
  // title stays as it is.
  EXPECT_EQ(menu()[5].accessibleDescription, "https://untitled.example/");
  EXPECT_EQ(menu()[6].accessibleDescription, "https://spaces.example/");
  // The system browser entry's symbol has a meaning of its own.
  for (const std::size_t pinned : {4u, 5u, 6u}) {
    // Checked before the submenu is indexed, as an empty one would have no element 0.
    ASSERT_EQ(menu()[pinned].submenu.size(), 1u);
    EXPECT_EQ(menu()[pinned].submenu[0].accessibleDescription, "Open in System Browser");
  }
  // Every other entry says what it is by its title.
  for (const std::size_t plain : {0u, 1u, 3u, 4u, 8u, 9u, 11u}) {
    // Indexes 2, 7 and 10 are separators, and 5 and 6 were checked above. Entry 4 has a title, so
    // it needs no description although it is a bookmark too.
    EXPECT_EQ(menu()[plain].accessibleDescription, "") << menu()[plain].title;
  }
}

TEST_F(StatusBarControllerTest, TheMenuIsRebuiltOnlyForChangesItShows) {
  start({bookmark("A", "Later pinned", "https://a.example/")});
  // Creating the controller has already set the menu, so the counts below are taken relative to
  // this one.
  const int builds = mainItem().setMenuCount();
  EXPECT_TRUE(store().togglePinned("A").ok());
  EXPECT_EQ(mainItem().setMenuCount(), builds + 1);
  EXPECT_NE(fake::findItem(menu(), {"Later pinned", "Open in System Browser"}), nullptr);

  // Flags the menu does not show are read from the store when an entry is chosen.
  Bookmark changed = *store().bookmarkWithId("A");
  // Neither the reload flag nor the width appears in the menu, so saving both must leave the count
  // at builds + 1.
  changed.shouldReloadOnOpen = true;
  changed.preferredWidth = 700;
  EXPECT_TRUE(store().updateBookmark(changed).ok());
  EXPECT_EQ(mainItem().setMenuCount(), builds + 1);

  // The title is shown, so this update does rebuild the menu.
  changed.title = "Renamed";
  EXPECT_TRUE(store().updateBookmark(changed).ok());
  EXPECT_EQ(mainItem().setMenuCount(), builds + 2);
  EXPECT_NE(fake::findItem(menu(), {"Renamed"}), nullptr);

  // A bookmark the menu does not list changes nothing it shows, until it is pinned.
  EXPECT_TRUE(store().addBookmark(bookmark("B", "Unpinned", "https://b.example/")).ok());
  Bookmark other = *store().bookmarkWithId("B");
  other.title = "Still unpinned";
  EXPECT_TRUE(store().updateBookmark(other).ok());
  EXPECT_EQ(mainItem().setMenuCount(), builds + 2);
  EXPECT_TRUE(store().togglePinned("B").ok());
  EXPECT_EQ(mainItem().setMenuCount(), builds + 3);
  // B is pinned by now, so deleting it takes an entry away and costs one more rebuild: pinning A,
  // renaming A, pinning B and deleting B make four.
  EXPECT_TRUE(store().deleteBookmark("B").ok());
  EXPECT_EQ(mainItem().setMenuCount(), builds + 4);
}

TEST_F(StatusBarControllerTest, IconFallsBackFromTheAssetToTheGlobeToText) {
  // Whatever it shows, a screen reader reads the item as "Browser".
  start({});
  // With the asset present neither of the fallbacks is used. A template image leaves its colouring
  // to the system.
  EXPECT_EQ(mainItem().imageDescription(), "asset AppStatusBarIcon");
  EXPECT_TRUE(mainItem().image()->isTemplate());
  EXPECT_EQ(mainItem().accessibleName(), "Browser");

  fake.images().removeAsset("AppStatusBarIcon");
  // A second controller is created after the asset is gone, so that it has to choose its icon
  // afresh.
  auto globe = StatusBarController::create(fake, store(), notifications);
  EXPECT_EQ(fake::describe(globe->statusItem()->image()), "symbol Globe");
  EXPECT_TRUE(globe->statusItem()->image()->isTemplate());
  // The title stays empty as long as there is an image; text appears when both images are missing.
  EXPECT_EQ(globe->statusItem()->title(), "");
  EXPECT_EQ(globe->statusItem()->accessibleName(), "Browser");

  fake.images().removeSymbol(platform::Symbol::Globe);
  auto text = StatusBarController::create(fake, store(), notifications);
  EXPECT_EQ(text->statusItem()->image(), nullptr);
  EXPECT_EQ(text->statusItem()->title(), "\xF0\x9F\x8C\x90");
  EXPECT_EQ(text->statusItem()->accessibleName(), "Browser");
}

TEST_F(StatusBarControllerTest, OpenBrowserPresentsTheGeneralViewWithTheHomePageOnce) {
  // Stored without a scheme; the load below is expected with https in front.
  fake.defaults().setString(kHomePageURLKey, "start.example");
  start({});
  // Set before the menu choice, because the popover takes its place from the item when it is
  // shown.
  mainItem().setAnchor({{{1500, 0}, {24, 24}}});
  choose({"Open Browser"});
  auto general = controller_->generalBrowserViewController();
  ASSERT_TRUE(general);
  EXPECT_EQ(web(general).loads().size(), 1u);
  EXPECT_EQ(web(general).lastLoadedURL(), "https://start.example");
  EXPECT_TRUE(popover().isShown());
  EXPECT_EQ(popover().content(), general->view());
  // The general view belongs to no bookmark with a size of its own, so it opens at 600 by 700.
  EXPECT_EQ(popover().contentSize(), (platform::Size{600, 700}));
  EXPECT_EQ(popover().anchor(), (platform::Anchor{{{1500, 0}, {24, 24}}}));
  EXPECT_EQ(fake.application().activationCount(), 1);
  // Choosing from the menu activates the application but does not ask for the keyboard in the
  // popover.
  EXPECT_EQ(popover().makeKeyCount(), 0);

  // Choosing it again re-presents the open popover, it does not close it.
  choose({"Open Browser"});
  EXPECT_TRUE(popover().isShown());
  // A second show without a close in between is what tells presenting again from toggling.
  EXPECT_EQ(popover().showCount(), 2);

  // A general view left on the blank page gets the home page again.
  web(general).simulateNavigation("about:blank");
  // The blank page counts as having nothing to show, so the home page is loaded a second time.
  choose({"Open Browser"});
  EXPECT_EQ(web(general).loads().size(), 2u);
}

TEST_F(StatusBarControllerTest, TheButtonActionTogglesThePopover) {
  start({});
  // Called directly, because a click on the item opens the menu instead, as the end of this test
  // shows.
  controller_->statusBarButtonClicked();
  EXPECT_TRUE(popover().isShown());
  EXPECT_EQ(popover().makeKeyCount(), 1);
  // No home page is set here, so the general view opens without loading anything.
  EXPECT_TRUE(web(controller_->generalBrowserViewController()).loads().empty());
  controller_->statusBarButtonClicked();
  EXPECT_FALSE(popover().isShown());
  // A click on the item opens its menu; the toggle is not reached that way.
  mainItem().click(platform::MouseButton::Left);
  EXPECT_EQ(mainItem().menuOpenCount(), 1);
  EXPECT_FALSE(popover().isShown());
}

TEST_F(StatusBarControllerTest, PinnedBookmarkOpensItsOwnViewAndReloadsOnlyWhenAsked) {
  Bookmark reloading = pinned("R", "Reloads", "https://r.example/");
  reloading.shouldReloadOnOpen = true;
  Bookmark sized = pinned("K", "Keeps", "k.example");
  sized.preferredWidth = 820;
  sized.preferredHeight = 640;
  sized.prefersDetached = true;  // not looked at from the menu
  start({sized, reloading});

  choose({"Keeps"});
  auto keeps = controller_->browserViewControllers().at("K");
  // Finishes the load, so the second choice finds a loaded page and has no reason to load it
  // again.
  web(keeps).completeLastLoad();
  choose({"Keeps"});
  EXPECT_EQ(web(keeps).loads().size(), 1u);
  // The bookmark's own size replaces the 600 by 700 used for the general view.
  EXPECT_EQ(popover().contentSize(), (platform::Size{820, 640}));
  EXPECT_EQ(popover().content(), keeps->view());
  EXPECT_TRUE(fake.windows().empty());

  // A new view loads its bookmark when it is made, and the reload rule loads it once more.
  choose({"Reloads"});
  auto reloads = controller_->browserViewControllers().at("R");
  // Two loads after one choice: one for making the view and one for the reload flag.
  EXPECT_EQ(web(reloads).loads().size(), 2u);
  web(reloads).completeLastLoad();
  choose({"Reloads"});
  // The view exists now, so a further choice adds just the reload, from two to three.
  EXPECT_EQ(web(reloads).loads().size(), 3u);
  // Four choices of two bookmarks made two views, one for each id.
  EXPECT_EQ(controller_->browserViewControllers().size(), 2u);
}

TEST_F(StatusBarControllerTest, ViewsAreMadeForTheSiteOfTheirFirstBookmark) {
  // The engine lets views of one site share a web process; the general browser is of none.
  start({pinned("A", "Plain", "a.example/start"), pinned("B", "Secure", "https://b.example/")});
  choose({"Plain"});
  choose({"Secure"});
  choose({"Open Browser"});
  // The list is in the order the views were made. The first address was stored without a scheme
  // and is handed to the engine with https in front.
  EXPECT_THAT(fake.webEngine().siteURLs(),
              ElementsAre("https://a.example/start", "https://b.example/", ""));
}

TEST_F(StatusBarControllerTest, SystemBrowserRulePutsHttpsInFrontUnlessExactlyPresent) {
  // An empty opened means that the stored text yields no address and the workspace is not called.
  struct Case {
    const char* stored;
    std::optional<const char*> opened;
  };
  const Case cases[] = {
      {"example.org", "https://example.org"},
      {"http://example.org/", "http://example.org/"},
      {"HTTPS://example.org", "https://HTTPS://example.org"},
      {"not a url", std::nullopt},
  };
  std::vector<Bookmark> bookmarks;
  // The count has to match the number of rows in cases.
  for (int i = 0; i < 4; ++i) {
    Bookmark b = pinned("S" + std::to_string(i), "System " + std::to_string(i), cases[i].stored);
    b.openInSystemBrowser = true;
    bookmarks.push_back(b);
  }
  start(bookmarks);
  for (int i = 0; i < 4; ++i) {
    // Counted for each row, because back() alone would still show the previous row's address when
    // nothing was opened.
    const std::size_t before = fake.workspace().openedURLs().size();
    choose({"System " + std::to_string(i)});
    if (cases[i].opened) {
      ASSERT_EQ(fake.workspace().openedURLs().size(), before + 1);
      EXPECT_EQ(fake.workspace().openedURLs().back(), *cases[i].opened);
    } else {
      EXPECT_EQ(fake.workspace().openedURLs().size(), before);
    }
  }
  EXPECT_FALSE(popover().isShown());
  EXPECT_TRUE(controller_->browserViewControllers().empty());
  // Each of the four choices activates the application, even the one that opened nothing.
  EXPECT_EQ(fake.application().activationCount(), 4);

  // The submenu entry opens the default browser without activating the application.
  choose({"System 0", "Open in System Browser"});
  EXPECT_EQ(fake.workspace().openedURLs().back(), "https://example.org");
  EXPECT_EQ(fake.application().activationCount(), 4);
}

TEST_F(StatusBarControllerTest, ClosingThePopoverSilencesThePageAndKeepsIt) {
  start({pinned("V", "Video", "https://v.example/")});
  choose({"Video"});
  auto view = controller_->browserViewControllers().at("V");
  web(view).completeLastLoad();

  // Stands for the user clicking elsewhere, so the closing comes from the popover and not from a
  // call to the controller.
  ASSERT_TRUE(popover().userClicksOutside());
  EXPECT_EQ(web(view).stopCount(), 1);
  EXPECT_EQ(web(view).pauseCount(), 1);
  // The popover lets go of the view, but the controller still has it under its id.
  EXPECT_EQ(popover().content(), nullptr);

  choose({"Video"});
  // Still one load: the kept view returns with its page, so closing does not cost the user their
  // place.
  EXPECT_EQ(web(view).loads().size(), 1u);
  EXPECT_EQ(popover().content(), view->view());
}

TEST_F(StatusBarControllerTest, HomePageChangesReachTheOpenGeneralView) {
  start({});
  choose({"Open Browser"});
  auto general = controller_->generalBrowserViewController();
  // Without a home page there is nothing to load, so the loads that follow come from the setting.
  EXPECT_TRUE(web(general).loads().empty());

  // The setting is written before the notification is posted, because the controller reads the new
  // value while handling it.
  fake.defaults().setString(kHomePageURLKey, "new.example");
  notifications.post(kSettingsDidChange);
  EXPECT_EQ(web(general).lastLoadedURL(), "https://new.example");

  fake.defaults().remove(kHomePageURLKey);
  notifications.post(kSettingsDidChange);
  // Removing the setting puts the open view back on the blank page instead of leaving the former
  // home page there.
  EXPECT_EQ(web(general).lastLoadedURL(), "about:blank");
}

TEST_F(StatusBarControllerTest, BookmarkListDoubleClickShowsTheViewUnchanged) {
  Bookmark b = bookmark("L", "Listed", "https://l.example/");
  // Set to show that this way of opening does not look at it: two openings still give one load,
  // where the tray menu would have loaded again.
  b.shouldReloadOnOpen = true;
  start({b});
  controller_->openBookmarkInPopover(b);
  auto view = controller_->browserViewControllers().at("L");
  controller_->openBookmarkInPopover(b);
  EXPECT_EQ(web(view).loads().size(), 1u);
  EXPECT_TRUE(popover().isShown());
  // The click came from a window of this application, so there is no activation.
  EXPECT_EQ(fake.application().activationCount(), 0);

  // A deleted bookmark keeps its view; the same id finds it again.
  EXPECT_TRUE(store().deleteBookmark("L").ok());
  // The test's own copy of the bookmark is passed, since the store no longer has it.
  controller_->openBookmarkInPopover(b);
  EXPECT_EQ(controller_->browserViewControllers().at("L"), view);
}

TEST_F(StatusBarControllerTest, BookmarksManagerIsOneWindowShownAgainAsItWasLeft) {
  start(
      {bookmark("A", "Alpha", "https://a.example/"), bookmark("B", "Beta", "https://b.example/")});
  // The manager is counted against this number, so windows that exist beforehand do not matter.
  const std::size_t windowsBefore = fake.windows().size();
  choose({"Bookmarks Manager"});
  ASSERT_EQ(fake.windows().size(), windowsBefore + 1);
  std::shared_ptr<fake::FakeWindow> window = fake.windows().back();
  EXPECT_EQ(window->title(), "Bookmarks Manager");
  EXPECT_EQ(window->contentRect().size, (platform::Size{950, 500}));
  EXPECT_EQ(window->style(), (platform::WindowStyle{true, true, true, true}));
  EXPECT_EQ(window->level(), platform::WindowLevel::Normal);
  // Centred when it is first made. The count must still be one after reopening, or a window the
  // user had moved would jump back.
  EXPECT_EQ(window->centerCount(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(fake.application().activationCount(), 1);
  BookmarkListWindowController* manager = controller_->bookmarkListWindowController();
  ASSERT_NE(manager, nullptr);
  BookmarkListViewController& list = *manager->listViewController();
  EXPECT_EQ(window->content(), list.view());
  auto& search = dynamic_cast<fake::FakeTextField&>(*list.searchField());
  EXPECT_EQ(search.focusCount(), 1);

  // The filter leaves Beta alone in the list. It serves as a mark that must survive closing.
  search.typeText("bet");
  ASSERT_TRUE(window->userCloses());
  choose({"Bookmarks Manager"});
  // No second window was made: closing hid the first one, and choosing the entry brought it to the
  // front again.
  EXPECT_EQ(fake.windows().size(), windowsBefore + 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->orderFrontCount(), 2);
  EXPECT_EQ(window->centerCount(), 1);
  EXPECT_EQ(search.text(), "bet");
  EXPECT_EQ(list.rows().size(), 1u);
  // The field gets the focus each time the window is shown, not just the first time.
  EXPECT_EQ(search.focusCount(), 2);
  EXPECT_EQ(fake.application().activationCount(), 2);
}

TEST_F(StatusBarControllerTest, TheBookmarksManagerTellsThisControllerOfItsChanges) {
  start({bookmark("A", "Alpha", "https://a.example/")});
  choose({"Bookmarks Manager"});
  BookmarkListViewController& list =
      *controller_->bookmarkListWindowController()->listViewController();
  // Both sides must have the same pointer type, because a base class part may have another address
  // than the whole controller.
  EXPECT_EQ(list.delegate().lock().get(),
            static_cast<BookmarkListViewControllerDelegate*>(controller_.get()));
  auto& table = dynamic_cast<fake::FakeTable&>(*list.tableView());

  // The pin switch pins it in the main menu.
  auto pin = fake::findView<fake::FakeButton>(table.cell("actions", 0));
  ASSERT_TRUE(pin->click());
  // The bookmark started unpinned, so finding it with its submenu shows that the menu was rebuilt
  // after the click in the other window.
  EXPECT_NE(fake::findItem(menu(), {"Alpha", "Open in System Browser"}), nullptr);

  // A double click opens the row's bookmark in the popover under the main item.
  ASSERT_TRUE(table.doubleClick(0));
  EXPECT_TRUE(popover().isShown());
  EXPECT_EQ(popover().content(), controller_->browserViewControllers().at("A")->view());
  // The double click happens in the manager, yet the popover still hangs from the main tray item.
  EXPECT_EQ(popover().anchor(), mainItem().anchor());
}

TEST_F(StatusBarControllerTest, AMenuEntryActsOnItsBookmarkAsStoredWhenChosen) {
  start({pinned("A", "Alpha", "https://a.example/")});
  choose({"Alpha"});
  auto view = controller_->browserViewControllers().at("A");
  web(view).completeLastLoad();
  const std::size_t loads = web(view).loads().size();
  // A copy, standing for a menu that the desktop still shows while the store changes underneath
  // it.
  const platform::Menu kept = menu();

  // The bookmarks manager's reload switch changes nothing the menu shows, so the menu stays;
  // its entry still reloads from then on.
  choose({"Bookmarks Manager"});
  BookmarkListViewController& list =
      *controller_->bookmarkListWindowController()->listViewController();
  auto& table = dynamic_cast<fake::FakeTable&>(*list.tableView());
  std::vector<fake::FakeButton*> buttons =
      fake::findViews<fake::FakeButton>(table.cell("actions", 0));
  // The reload switch is taken by position, index 2, so at least three buttons have to exist.
  ASSERT_GE(buttons.size(), 3u);
  ASSERT_TRUE(buttons[2]->click());
  // Confirms that the click reached the store before the effect on the menu entry is judged.
  ASSERT_TRUE(store().bookmarks()[0].shouldReloadOnOpen);
  ASSERT_TRUE(fake::choose(kept, {"Alpha"}));
  EXPECT_EQ(web(view).loads().size(), loads + 1);

  // A size saved after a drag is the size the entry opens at.
  controller_->popover().close();
  // Reports a finished drag for this view. The size is for the bookmark to remember, not for the
  // popover that was just closed.
  controller_->browserViewControllerDidResize(*view, 810, 620);
  // Saving the size is delayed, so the fake clock is moved on to let it happen before the entry is
  // chosen.
  fake.application().advance(0.6);
  // The view is given another size on purpose, so that 810 by 620 can come from the stored
  // bookmark alone.
  view->view()->setFrameSize({600, 700});
  ASSERT_TRUE(fake::choose(kept, {"Alpha"}));
  EXPECT_EQ(popover().contentSize(), (platform::Size{810, 620}));

  // A bookmark deleted meanwhile is not opened from the kept menu.
  EXPECT_TRUE(store().deleteBookmark("A").ok());
  // Closed first; otherwise the popover would still be open from the choice before and the check
  // below would say nothing.
  controller_->popover().close();
  ASSERT_TRUE(fake::choose(kept, {"Alpha"}));
  ASSERT_TRUE(fake::choose(kept, {"Alpha", "Open in System Browser"}));
  EXPECT_FALSE(popover().isShown());
  // Holds for the whole test: no step before this one used the system browser either.
  EXPECT_TRUE(fake.workspace().openedURLs().empty());
}

// The general view is not kept among the bookmark views under a reserved id, so a bookmark may
// have the id "general" without taking its place.
TEST_F(StatusBarControllerTest, ABookmarkWhoseIdIsGeneralHasAViewOfItsOwn) {
  fake.defaults().setString(kHomePageURLKey, "https://home.example/");
  start({pinned("general", "Called general", "https://g.example/")});
  choose({"Called general"});
  auto view = controller_->browserViewControllers().at("general");
  EXPECT_EQ(popover().content(), view->view());
  EXPECT_EQ(web(view).loads().back().url, "https://g.example/");

  choose({"Open Browser"});
  ASSERT_TRUE(controller_->generalBrowserViewController());
  // Both exist at once and are different views, so neither page replaces the other.
  EXPECT_NE(controller_->generalBrowserViewController(), view);
  EXPECT_EQ(popover().content(), controller_->generalBrowserViewController()->view());
}

TEST_F(StatusBarControllerTest, MenubarItemClickHangsThePopoverBelowThatItem) {
  Bookmark b = bookmark("M", "Menubar", "https://m.example/");
  start({b});
  // An item of its own with an anchor of its own, so the popover's place shows which item was
  // used.
  auto item = fake.statusBar().makeStatusItem("wrenlight-M");
  auto& fakeItem = dynamic_cast<fake::FakeStatusItem&>(*item);
  fakeItem.setAnchor({{{900, 0}, {24, 24}}});
  controller_->openBookmarkFromMenubar(b, *item);
  EXPECT_EQ(popover().anchor(), (platform::Anchor{{{900, 0}, {24, 24}}}));
  // The controller adds no activation for a click on a bookmark's own item, unlike for a choice
  // from the main menu.
  EXPECT_EQ(fake.application().activationCount(), 0);
}

// The ways a view is put into the popover, and whether each gives the popover the keyboard.
struct PresentingCase {
  const char* name;
  // The three parameters cover what the different calls need between them, so that one signature
  // fits them all; an entry ignores what it has no use for.
  std::function<void(StatusBarController&, const Bookmark&, platform::StatusItem&)> open;
  // True for the status button alone. The test of presenting again also uses it to know which way
  // toggles.
  bool makesKey;
};

// Gives the case's name in failure output instead of the raw bytes of the struct.
void PrintTo(const PresentingCase& c, std::ostream* os) {
  *os << c.name;
}

class PresentingTest : public StatusBarControllerTest,
                       public ::testing::WithParamInterface<PresentingCase> {
 protected:
  // The size differs from the default 600 by 700, so an opening that lost the bookmark's size
  // would be noticed. The extra item serves the case that opens from a bookmark's own icon.
  void SetUp() override {
    Bookmark b = pinned("P", "Presented", "https://p.example/");
    b.preferredWidth = 640;
    b.preferredHeight = 480;
    bookmark_ = b;
    start({b});
    item_ = fake.statusBar().makeStatusItem("wrenlight-P");
  }
  void open() { GetParam().open(*controller_, bookmark_, *item_); }

  Bookmark bookmark_;
  std::shared_ptr<platform::StatusItem> item_;
};

TEST_P(PresentingTest, TheShownViewPresentedAgainStaysTheContent) {
  open();
  ASSERT_TRUE(popover().isShown());
  const std::shared_ptr<platform::View> shown = popover().content();
  ASSERT_TRUE(shown);
  const platform::Size size = popover().contentSize();
  // The first opening has set the content already, so the count is compared with this value and
  // not with zero.
  const int contentChanges = popover().setContentCount();

  // Opening the general browser again on its own toggles; the menu entry re-presents it.
  if (GetParam().makesKey) {
    // A second press of the button would close the popover, so the same general view is asked for
    // through the menu.
    choose({"Open Browser"});
  } else {
    open();
  }
  // Putting the same view in again would end with equal content as well, so the count is what
  // shows that it was left in place.
  EXPECT_EQ(popover().setContentCount(), contentChanges);
  EXPECT_EQ(popover().content(), shown);
  EXPECT_EQ(popover().contentSize(), size);
  EXPECT_TRUE(popover().isShown());
  EXPECT_EQ(popover().showCount(), 2);
  // Together with two shows this rules out closing and reopening, which would silence the page.
  EXPECT_EQ(popover().closeCount(), 0);
}

TEST_P(PresentingTest, OnlyTheButtonGivesThePopoverTheKeyboard) {
  open();
  EXPECT_TRUE(popover().isShown());
  // The menu and list ways leave the keyboard where it is.
  EXPECT_EQ(popover().makeKeyCount(), GetParam().makesKey ? 1 : 0);
}

// Five ways in: two lead to the general view and three to the bookmark's. The names double as test
// suffixes, so they hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Ways, PresentingTest,
    ::testing::Values(PresentingCase{"TheMainItemsButton",
                                     [](StatusBarController& c, const Bookmark&,
                                        platform::StatusItem&) { c.statusBarButtonClicked(); },
                                     true},
                      PresentingCase{"OpenBrowser",
                                     [](StatusBarController& c, const Bookmark&,
                                        platform::StatusItem&) { c.showBrowserWindow(); },
                                     false},
                      PresentingCase{"ThePinnedEntryOfTheTrayMenu",
                                     [](StatusBarController& c, const Bookmark& b,
                                        platform::StatusItem&) { c.pinnedBookmarkClicked(b); },
                                     false},
                      PresentingCase{
                          "TheBookmarksOwnTrayIcon",
                          [](StatusBarController& c, const Bookmark& b,
                             platform::StatusItem& item) { c.openBookmarkFromMenubar(b, item); },
                          false},
                      PresentingCase{"ADoubleClickInTheBookmarksList",
                                     [](StatusBarController& c, const Bookmark& b,
                                        platform::StatusItem&) { c.openBookmarkInPopover(b); },
                                     false}),
    [](const ::testing::TestParamInfo<PresentingCase>& way) { return way.param.name; });

// Going from one view to another swaps the content while the popover stays open, adding one
// content change for each swap and no close.
TEST_F(StatusBarControllerTest, AnotherViewReplacesTheShownOneAndTheFirstComesBack) {
  start({pinned("A", "Alpha", "https://a.example/")});
  choose({"Open Browser"});
  const int contentChanges = popover().setContentCount();
  choose({"Alpha"});
  EXPECT_EQ(popover().setContentCount(), contentChanges + 1);
  EXPECT_EQ(popover().content(), controller_->browserViewControllers().at("A")->view());
  choose({"Open Browser"});
  EXPECT_EQ(popover().setContentCount(), contentChanges + 2);
  EXPECT_EQ(popover().content(), controller_->generalBrowserViewController()->view());
  EXPECT_EQ(popover().closeCount(), 0);
}

TEST_F(StatusBarControllerTest, QuitWhileSavesFailAsksWhetherToLoseTheChanges) {
  start({pinned("P", "Pinned", "https://p.example/")});
  // The rename is the step that fails, so the store cannot put its saved file in place. EACCES is
  // where the "Permission denied" in the alert comes from.
  fileSystem.failAt(testing::FaultyFileSystem::Step::Rename, EACCES);
  // The failed save leaves a change that is not on disk, and that is what makes quitting ask.
  EXPECT_FALSE(store().togglePinned("P").ok());

  // Queued by button title before the choice, because the alert is answered while Quit is being
  // handled.
  fake.dialogs().answerNextAlertWith("Cancel");
  choose({"Quit"});
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const platform::Alert& asked = fake.dialogs().alerts()[0].alert;
  EXPECT_EQ(asked.message, "Bookmarks Not Saved");
  EXPECT_THAT(asked.informativeText, ::testing::HasSubstr("Permission denied"));
  EXPECT_THAT(asked.buttons, ElementsAre("Quit Anyway", "Cancel"));
  // Cancel keeps the program running, so a second attempt is possible, and it asks again.
  EXPECT_FALSE(fake.application().terminated());

  fake.dialogs().answerNextAlertWith("Quit Anyway");
  choose({"Quit"});
  EXPECT_TRUE(fake.application().terminated());
}

TEST_F(StatusBarControllerTest, QuitTerminatesAndMenusOfAGoneControllerDoNothing) {
  start({pinned("P", "Pinned", "https://p.example/")});
  // The copy outlives the controller, as a menu still open on the desktop might.
  const platform::Menu kept = menu();
  ASSERT_TRUE(fake::choose(kept, {"Quit"}));
  // With everything saved, nothing is asked.
  EXPECT_TRUE(fake.dialogs().alerts().empty());
  EXPECT_TRUE(fake.application().terminated());

  controller_.reset();
  // Choosing still succeeds because the entry is in the copy, but its action finds no controller
  // and does nothing.
  ASSERT_TRUE(fake::choose(kept, {"Pinned"}));
  ASSERT_TRUE(fake::choose(kept, {"Open Browser"}));
  // Nothing had been opened before either, so a single web view here would come from the kept
  // menu.
  EXPECT_TRUE(fake.webViews().empty());
  EXPECT_TRUE(fake.workspace().openedURLs().empty());
  EXPECT_TRUE(store().togglePinned("A").ok());
}

// Escape in the popover goes to the control that has the keyboard first: a page that closes
// its own dialog with it keeps the popover open and its page running; one that leaves the key,
// like the address field, lets it close the popover, which silences the page.
struct EscapeCase {
  const char* name;
  bool inThePage;  // else in the address field
  // Whether the focused control takes the key for itself. In the four cases below closes is its
  // opposite, wherever the focus is.
  bool used;
  bool closes;
};

class PopoverEscapeTest : public StatusBarControllerTest,
                          public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(PopoverEscapeTest, ClosesThePopoverOnlyWhenTheFocusedControlDidNotUseIt) {
  const EscapeCase& c = GetParam();
  start({pinned("A", "Chat", "https://chat.example/")});
  choose({"Chat"});
  ASSERT_TRUE(popover().isShown());
  // Held by the test, so the page can still be examined after the popover has let go of it.
  std::shared_ptr<BrowserViewController> view = controller_->popoverContent();
  FakeWebView& page = web(view);
  // The two controls have different types, so the page is cast to the common base to give both
  // branches one type.
  platform::View& focused =
      c.inThePage ? static_cast<platform::View&>(page) : *view->urlTextField();
  fake::FakeView::from(&focused)->setUsesEscape(c.used);

  // The result tells whether the key closed the popover; the state is checked separately below.
  EXPECT_EQ(popover().userPressesEscape(focused), c.closes);
  EXPECT_EQ(popover().isShown(), !c.closes);
  EXPECT_EQ(controller_->popoverContent() == view, !c.closes);
  // Stopping and pausing come with the close. A page that used the key itself must go on
  // undisturbed, with both counts at zero.
  EXPECT_EQ(page.stopCount(), c.closes ? 1 : 0);
  EXPECT_EQ(page.pauseCount(), c.closes ? 1 : 0);
}

// Two places for the focus, each with the key used and left, give the four cases.
INSTANTIATE_TEST_SUITE_P(Keys, PopoverEscapeTest,
                         ::testing::Values(EscapeCase{"UsedByThePage", true, true, false},
                                           EscapeCase{"LeftByThePage", true, false, true},
                                           EscapeCase{"UsedByTheAddressField", false, true, false},
                                           EscapeCase{"LeftByTheAddressField", false, false, true}),
                         [](const ::testing::TestParamInfo<EscapeCase>& shown) {
                           return std::string(shown.param.name);
                         });

}  // namespace
}  // namespace wrenlight
