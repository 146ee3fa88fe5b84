/*
 * Checks the bookmark list from the outside: its layout, the search filter, the eight buttons of a
 * row, deletion, double clicks and the cutting of long texts. Tests act on fake widgets and then
 * compare up to four things, namely the rows shown, the store's records, the file on disk and the
 * event log. Two rules run through them. A row stands for the bookmark shown in it, which under a
 * search is not the store's record at the same index. A change to a flag reaches the store first,
 * then its announcement goes out, and the table reloads last, showing all rows again while the
 * search field keeps its text.
 */
#include <gmock/gmock.h>

#include <ostream>
#include <tuple>

#include "bookmark_list/BookmarkListWindowController.h"
#include "tests/behaviour/BookmarkListFixture.h"
#include "tests/behaviour/LongTitles.h"

namespace wrenlight {
namespace {

using fake::FakeButton;
using platform::Symbol;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using List = BookmarkListViewController;

class BookmarkListViewControllerTest : public testing::BookmarkListTest {
 protected:
  // A bookmark with every flag off, "always on top" included.
  Bookmark plain(const std::string& id, const std::string& title, const std::string& url) {
    Bookmark b = bookmark(id, title, url);
    // The switch tests go from off to on and back, so this flag has to begin off like the others.
    b.isAlwaysOnTop = false;
    return b;
  }
};

// ---- the view ----

TEST_F(BookmarkListViewControllerTest, AnEmptyStoreShowsNoRowsUnderTheThreeColumns) {
  start({});
  EXPECT_EQ(table().rows(), 0);
  ASSERT_EQ(table().columns().size(), 3u);
  // Id, title and width of each column, left to right. The ids are also what the tests pass to
  // table().cell().
  const std::vector<std::tuple<std::string, std::string, double>> columns{
      {"title", "Title", 180}, {"url", "URL", 280}, {"actions", "Actions", 280}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(table().columns()[i].id, std::get<0>(columns[i]));
    EXPECT_EQ(table().columns()[i].title, std::get<1>(columns[i]));
    EXPECT_EQ(table().columns()[i].width, std::get<2>(columns[i]));
  }
  EXPECT_EQ(table().rowHeight(), 32);
  EXPECT_EQ(list().view()->frameSize(), (platform::Size{950, 500}));
}

TEST_F(BookmarkListViewControllerTest, TheTopRowHasTheSearchFieldAndThreeButtons) {
  start({});
  EXPECT_TRUE(searchField().isSearchField());
  EXPECT_EQ(searchField().placeholder(), "Search bookmarks...");
  struct Expected {
    platform::Button* button;
    std::string title;
    std::string toolTip;
    double width;
  };
  // The last button has no tool tip, as its title says enough to be checked alone; the empty
  // string is the expected value and not a gap.
  const std::vector<Expected> buttons{
      {list().importButton(), "Import", "Import bookmarks from a JSON file", 80},
      {list().exportButton(), "Export", "Export all bookmarks to a JSON file", 80},
      {list().addButton(), "+ New Bookmark", "", 120},
  };
  for (const Expected& expected : buttons) {
    auto& button = dynamic_cast<FakeButton&>(*expected.button);
    EXPECT_EQ(button.title(), expected.title);
    EXPECT_EQ(button.toolTip(), expected.toolTip) << expected.title;
    EXPECT_EQ(button.fixedWidth(), expected.width) << expected.title;
    EXPECT_EQ(button.style(), platform::ButtonStyle::Rounded) << expected.title;
  }
  // Left to right: the field (taking the room left), "Import", "Export", "+ New Bookmark";
  // then the table, taking the height left.
  auto& root = dynamic_cast<fake::FakeStack&>(*list().view());
  // The counts are asserted before the elements are indexed, so a changed layout fails here and
  // does not read past the end.
  ASSERT_EQ(root.arranged().size(), 2u);
  auto& top = dynamic_cast<fake::FakeStack&>(*root.arranged()[0].view);
  ASSERT_EQ(top.arrangedViews().size(), 4u);
  // Compares addresses: the view in the row must be the very object the controller hands out, not
  // merely one that looks like it.
  EXPECT_EQ(top.arrangedViews()[0].get(), list().searchField());
  EXPECT_TRUE(top.arranged()[0].item.expands);
  EXPECT_EQ(top.arrangedViews()[1].get(), list().importButton());
  EXPECT_EQ(top.arrangedViews()[2].get(), list().exportButton());
  EXPECT_EQ(top.arrangedViews()[3].get(), list().addButton());
  EXPECT_EQ(top.spacing(), 8);
  EXPECT_EQ(root.arrangedViews()[1].get(), list().tableView());
  EXPECT_TRUE(root.arranged()[1].item.expands);
  EXPECT_EQ(root.spacing(), 16);
  EXPECT_EQ(root.insets(), (platform::Insets{16, 16, 16, 16}));
}

TEST_F(BookmarkListViewControllerTest, RowsShowTitleAndAddressAndReuseTheirCells) {
  start({bookmark("A", "Alpha", "https://alpha.example/"),
         bookmark("B", "Beta", "https://beta.example/")});
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha", "Beta"));
  auto* address = fake::findView<fake::FakeLabel>(table().cell("url", 1));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->text(), "https://beta.example/");
  EXPECT_EQ(address->textColor(), platform::TextColor::SecondaryLabel);
  EXPECT_TRUE(address->truncatesTail());
  auto* title = fake::findView<fake::FakeLabel>(table().cell("title", 0));
  EXPECT_EQ(title->textColor(), platform::TextColor::Label);

  // Asked again, a cell gets its text anew in the view it had.
  const std::shared_ptr<platform::View> before = table().cell("title", 0);
  EXPECT_TRUE(store().togglePinned("A").ok());
  // Copied after the toggle, so that storing the copy does not put back the old pin flag.
  Bookmark renamed = store().bookmarks()[0];
  renamed.title = "Alpha renamed";
  EXPECT_TRUE(store().updateBookmark(renamed).ok());
  // Asked for by hand, since the rename went straight to the store and not through the list.
  list().reloadBookmarks();
  // The same view object must come back with the new text in it. Holding the old one in a shared
  // pointer also rules out that a new view merely landed at the same address.
  EXPECT_EQ(table().cell("title", 0), before);
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha renamed", "Beta"));
  // With two records the rows are 0 and 1, so row 2 is the first one past the end and has no cell.
  EXPECT_EQ(table().cell("title", 2), nullptr);
}

TEST_F(BookmarkListViewControllerTest, EveryControlHasANameAScreenReaderCanRead) {
  start({bookmark("A", "Alpha", "https://alpha.example/")});
  // The cells are requested so that they exist before the view tree is searched; the row's buttons
  // could not be counted otherwise.
  table().cell("title", 0);
  table().cell("url", 0);
  table().cell("actions", 0);
  EXPECT_EQ(searchField().accessibleName(), "Search bookmarks");
  EXPECT_EQ(table().accessibleName(), "Bookmarks");
  const auto buttons = fake::findViews<FakeButton>(list().view());
  // Three buttons in the top row and eight in the single bookmark row.
  EXPECT_EQ(buttons.size(), 3u + 8u);
  for (FakeButton* button : buttons) {
    // A button with a title is read out by that title. One that shows only a symbol needs an
    // accessible name of its own, which must match its tool tip.
    const std::string name = button->title().empty() ? button->accessibleName() : button->title();
    EXPECT_FALSE(name.empty()) << button->imageDescription();
    if (button->title().empty()) {
      EXPECT_EQ(button->accessibleName(), button->toolTip());
    }
  }
}

// ---- searching ----

struct FilterCase {
  const char* name;
  // Typed into the field exactly as it stands, leading spaces and capitals included.
  std::string query;
  // The titles expected, in the store's order; a filter hides rows but does not sort them.
  std::vector<std::string> shown;
  // Named in test listings by its name rather than its bytes.
  friend void PrintTo(const FilterCase& shown, std::ostream* out) { *out << shown.name; }
};

// Runs the one test below once for each query, each time with a fresh list.
class FilterTest : public BookmarkListViewControllerTest,
                   public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, ShowsTheBookmarksWhoseTitleOrElseAddressHoldsTheQuery) {
  // Each record is there for a reason. The second has capitals in its address, the third holds
  // "zeta" in the address alone, the fourth has two spaces in a row in its title, and the fifth
  // begins with a capital outside ASCII, written as its two UTF-8 bytes. The letter after those
  // escapes must not be a hexadecimal digit, or it would be read as part of the escape; "r" is not
  // one.
  start({bookmark("1", "Alpha News", "https://alpha.example/"),
         bookmark("2", "beta blog", "https://BETA.example/feed"),
         bookmark("3", "Gamma", "https://example.org/only-zeta-here"),
         bookmark("4", "Two  Spaces", "https://two.example/"),
         bookmark("5", "\xC3\x84rger", "https://umlaut.example/")});
  ASSERT_TRUE(searchField().typeText(GetParam().query));
  EXPECT_EQ(shownTitles(), GetParam().shown);
  // The controller's own rows must agree with what the table displays.
  EXPECT_EQ(list().rows().size(), GetParam().shown.size());
  // The field's text is the user's: nothing trims or lowers it.
  EXPECT_EQ(searchField().text(), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, FilterTest,
    ::testing::Values(
        FilterCase{"CapitalsFindLowerCase", "ALPHA", {"Alpha News"}},
        FilterCase{"LowerCaseFindsCapitals", "beta.example", {"beta blog"}},
        FilterCase{"MixedCase", "bEtA", {"beta blog"}},
        FilterCase{"OnlyTheAddressMatches", "zeta", {"Gamma"}},
        FilterCase{"TwoSpacesAreNotTrimmed", "  ", {"Two  Spaces"}},
        FilterCase{"OneSpace", " ", {"Alpha News", "beta blog", "Two  Spaces"}},
        FilterCase{"EmptyQueryShowsAll",
                   "",
                   {"Alpha News", "beta blog", "Gamma", "Two  Spaces", "\xC3\x84rger"}},
        FilterCase{"CapitalsBeyondASCII", "\xC3\xA4RGER", {"\xC3\x84rger"}},
        FilterCase{"NoMatch", "nothing", {}},
        FilterCase{"EveryAddressHasTheScheme",
                   "https://",
                   {"Alpha News", "beta blog", "Gamma", "Two  Spaces", "\xC3\x84rger"}}),
    [](const ::testing::TestParamInfo<FilterCase>& shown) { return shown.param.name; });

TEST_F(BookmarkListViewControllerTest, AChangeAnywhereShowsAllRowsAndKeepsTheSearchText) {
  start({bookmark("1", "Alpha", "https://alpha.example/"),
         bookmark("2", "Beta", "https://beta.example/")});
  searchField().typeText("alpha");
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha"));

  // The record changed is the one the search hides. All rows come back nonetheless, so for a while
  // the field says "alpha" while Beta is shown too.
  EXPECT_TRUE(store().togglePinned("2").ok());
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha", "Beta"));
  EXPECT_EQ(searchField().text(), "alpha");

  // Typing filters again; Return in the field does too.
  searchField().typeText("bet");
  // typeText replaces what the field held. Had it been added to the end, the query would be
  // "alphabet", which matches neither bookmark.
  EXPECT_THAT(shownTitles(), ElementsAre("Beta"));
  // A reload drops the filter but not the text. Return then applies the text still in the field,
  // "bet", a second time.
  list().reloadBookmarks();
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha", "Beta"));
  searchField().submit();
  EXPECT_THAT(shownTitles(), ElementsAre("Beta"));
}

// ---- the row buttons ----

struct SwitchCase {
  // Used as the last part of the test's name, so it must be unique and free of spaces.
  const char* name;
  // Position in the row, counted from 0 at the left. The switches are 0 to 5; 6 is the edit button
  // and 7 the delete button.
  std::size_t button;
  // A pointer to a member, so that one test body can read whichever flag the case is about, as in
  // stored("B").*c.flag.
  bool Bookmark::*flag;
  // The picture shown while the flag is off and the one while it is on.
  Symbol symbolOff, symbolOn;
  std::string toolTipOff, toolTipOn;
  // What follows a click, after the store has the change.
  std::vector<std::string> events;
  // Named in test listings by its name rather than its bytes.
  friend void PrintTo(const SwitchCase& shown, std::ostream* out) { *out << shown.name; }
};

// Runs the test below once for each of the six switches.
class RowSwitchTest : public BookmarkListViewControllerTest,
                      public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(RowSwitchTest, StoresTheFlagThenTellsTheOthersAndShowsItsNewValue) {
  const SwitchCase& c = GetParam();
  start(
      {plain("A", "Alpha", "https://alpha.example/"), plain("B", "Beta", "https://beta.example/")});
  // The second row is used on purpose: a click that acted on the first row whatever was pressed
  // would change A, which is checked further down.
  FakeButton& before = rowButton(1, c.button);
  EXPECT_TRUE(fake::isSymbol(before.image(), c.symbolOff)) << before.imageDescription();
  EXPECT_EQ(before.toolTip(), c.toolTipOff);
  EXPECT_EQ(before.accessibleName(), c.toolTipOff);
  EXPECT_EQ(before.style(), platform::ButtonStyle::Toolbar);
  EXPECT_EQ(before.fixedWidth(), 32);

  // Each event notes whether the store has the change by then.
  events().clear();
  // Called whenever an event is recorded, so the suffix tells the store's state at that moment and
  // not at the end. An announcement sent before the change was made would read "post (not
  // stored)".
  delegate().note = [&] { return stored("B").*c.flag ? " (stored)" : " (not stored)"; };
  ASSERT_TRUE(before.click());
  // Taken off again before this test returns, because the delegate belongs to the fixture and
  // outlives the body whose variables the lambda refers to.
  delegate().note = nullptr;
  EXPECT_EQ(events(), c.events);
  EXPECT_TRUE(stored("B").*c.flag);
  EXPECT_FALSE(stored("A").*c.flag);
  // The flag is already saved, not just set in memory.
  EXPECT_EQ(fileContents(), store().bookmarks());

  // Looked up afresh, because the click reloaded the table and the earlier reference may no longer
  // be the button on display.
  FakeButton& after = rowButton(1, c.button);
  EXPECT_TRUE(fake::isSymbol(after.image(), c.symbolOn)) << after.imageDescription();
  EXPECT_EQ(after.toolTip(), c.toolTipOn);
  EXPECT_EQ(after.accessibleName(), c.toolTipOn);
  // The second click has to take the flag back and bring the first symbol with it.
  ASSERT_TRUE(after.click());
  EXPECT_FALSE(stored("B").*c.flag);
  EXPECT_TRUE(fake::isSymbol(rowButton(1, c.button).image(), c.symbolOff));
}

// The numbers follow the order of the buttons in a row. The tool tips come in two kinds: the first
// four pairs name what a click would do, while Detach and SystemBrowser describe how the bookmark
// opens at present, so their texts must not be swapped to match the others. Each case expects a
// single announcement followed by a single reload, both with the change already in the store.
INSTANTIATE_TEST_SUITE_P(Switches, RowSwitchTest,
                         ::testing::Values(SwitchCase{"Pin",
                                                      0,
                                                      &Bookmark::isPinned,
                                                      Symbol::Pin,
                                                      Symbol::PinFilled,
                                                      "Pin to main menu quick access",
                                                      "Unpin from main menu",
                                                      {"post (stored)", "reload (stored)"}},
                                           SwitchCase{"MenuBar",
                                                      1,
                                                      &Bookmark::isAddedToMenuBar,
                                                      Symbol::PlusCircle,
                                                      Symbol::MinusCircle,
                                                      "Add as a separate icon to system menubar",
                                                      "Remove from system menubar",
                                                      {"post (stored)", "reload (stored)"}},
                                           SwitchCase{"Reload",
                                                      2,
                                                      &Bookmark::shouldReloadOnOpen,
                                                      Symbol::ArrowClockwiseCircle,
                                                      Symbol::ArrowClockwiseCircleFilled,
                                                      "Enable reload on every open",
                                                      "Disable reload on every open",
                                                      {"post (stored)", "reload (stored)"}},
                                           SwitchCase{"AlwaysOnTop",
                                                      3,
                                                      &Bookmark::isAlwaysOnTop,
                                                      Symbol::LockShield,
                                                      Symbol::LockShieldFilled,
                                                      "Enable always on top for detached window",
                                                      "Disable always on top for detached window",
                                                      {"post (stored)", "reload (stored)"}},
                                           SwitchCase{"Detach",
                                                      4,
                                                      &Bookmark::prefersDetached,
                                                      Symbol::WindowOnRectangle,
                                                      Symbol::WindowOnRectangleFilled,
                                                      "Open in popover by default",
                                                      "Always open in a detached window",
                                                      {"post (stored)", "reload (stored)"}},
                                           SwitchCase{"SystemBrowser",
                                                      5,
                                                      &Bookmark::openInSystemBrowser,
                                                      Symbol::Browser,
                                                      Symbol::BrowserFilled,
                                                      "Open inside app",
                                                      "Always open in system browser",
                                                      {"post (stored)", "reload (stored)"}}),
                         [](const ::testing::TestParamInfo<SwitchCase>& shown) {
                           return shown.param.name;
                         });

TEST_F(BookmarkListViewControllerTest, EditAndDeleteButtonsCarryTheirSymbolsAndToolTips) {
  start({plain("A", "Alpha", "https://alpha.example/")});
  // The whole row for a bookmark with each flag off, in order from the left. The first six repeat
  // the off state of the switch cases; the last two buttons have no second state.
  const std::vector<std::pair<Symbol, std::string>> expected{
      {Symbol::Pin, "Pin to main menu quick access"},
      {Symbol::PlusCircle, "Add as a separate icon to system menubar"},
      {Symbol::ArrowClockwiseCircle, "Enable reload on every open"},
      {Symbol::LockShield, "Enable always on top for detached window"},
      {Symbol::WindowOnRectangle, "Open in popover by default"},
      {Symbol::Browser, "Open inside app"},
      {Symbol::SquareAndPencil, "Edit bookmark name or URL"},
      {Symbol::Trash, "Permanently delete this bookmark"}};
  const std::vector<FakeButton*> buttons = rowButtons(0);
  // Asserted, because the loop indexes the buttons by the length of the expected list.
  ASSERT_EQ(buttons.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(fake::isSymbol(buttons[i]->image(), expected[i].first))
        << i << ": " << buttons[i]->imageDescription();
    EXPECT_EQ(buttons[i]->toolTip(), expected[i].second);
  }
  // 2 from the cell's leading edge, 4 between buttons, each centred vertically.
  auto& cell = dynamic_cast<fake::FakeStack&>(*table().cell("actions", 0));
  EXPECT_EQ(cell.insets().leading, 2);
  EXPECT_EQ(cell.spacing(), 4);
  EXPECT_EQ(cell.alignment(), platform::Alignment::Center);
}

TEST_F(BookmarkListViewControllerTest, ASymbolThePlatformLacksLeavesAWorkingButtonWithoutImage) {
  // Removed before the list starts, so that the symbol is already missing when the row's buttons
  // are made.
  fake.images().removeSymbol(Symbol::Pin);
  start({plain("A", "Alpha", "https://alpha.example/")});
  FakeButton& pin = rowButton(0, 0);
  EXPECT_EQ(pin.image(), nullptr);
  // A missing picture must cost only the picture: the click still reaches the store.
  ASSERT_TRUE(pin.click());
  EXPECT_TRUE(stored("A").isPinned);
}

TEST_F(BookmarkListViewControllerTest, WithASearchActiveARowButtonActsOnTheBookmarkShownInItsRow) {
  start({plain("A", "Alpha", "https://alpha.example/"), plain("B", "Beta", "https://beta.example/"),
         plain("C", "Gamma", "https://gamma.example/")});
  searchField().typeText("gam");
  ASSERT_THAT(shownTitles(), ElementsAre("Gamma"));
  // Row 0 on the screen is Gamma, which is record 2 in the store. Taking the row number as an
  // index into the store would pin Alpha instead, hence the check on A.
  ASSERT_TRUE(rowButton(0, 0).click());
  EXPECT_FALSE(stored("A").isPinned);
  EXPECT_TRUE(stored("C").isPinned);
  // The reload afterwards shows every bookmark again; the field keeps its text.
  EXPECT_THAT(shownTitles(), ElementsAre("Alpha", "Beta", "Gamma"));
  EXPECT_EQ(searchField().text(), "gam");

  searchField().typeText("bet");
  // The search now shows only Beta, in row 0, and button 3 is the always on top switch.
  ASSERT_TRUE(rowButton(0, 3).click());
  EXPECT_TRUE(stored("B").isAlwaysOnTop);
}

TEST_F(BookmarkListViewControllerTest, ARowButtonChangesOnlyItsOwnRecordWhenAnotherSharesItsId) {
  // Two records with one id but different titles and addresses. Finding the record by its id alone
  // would yield the first, while all the clicks are made in the second row.
  Bookmark first = plain("X", "First", "https://first.example/");
  Bookmark second = plain("X", "Second", "https://second.example/");
  start({first, second});
  // Presses the six switches one after the other. The button is fetched again each time, since
  // every click reloads the table.
  for (std::size_t button = 0; button < 6; ++button) {
    ASSERT_TRUE(rowButton(1, button).click()) << button;
  }
  // Read by position, because stored("X") would return the first record whichever one had been
  // changed.
  EXPECT_EQ(store().bookmarks()[0], first);
  const Bookmark& changed = store().bookmarks()[1];
  EXPECT_EQ(changed.title, "Second");
  EXPECT_TRUE(changed.isPinned && changed.isAddedToMenuBar && changed.shouldReloadOnOpen &&
              changed.isAlwaysOnTop && changed.prefersDetached && changed.openInSystemBrowser);

  fake.dialogs().answerNextAlertWith("Delete");
  ASSERT_TRUE(rowButton(1, 7).click());
  // Deletion must go by more than the id as well: only the second record goes, and the first is
  // left exactly as it was.
  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_EQ(store().bookmarks()[0], first);
}

TEST_F(BookmarkListViewControllerTest, ASwitchKeepsWhatTheStoreTookSinceTheLastReload) {
  start({plain("A", "Alpha", "https://alpha.example/")});
  // The popover's debounced size save tells nobody.
  Bookmark resized = store().bookmarks()[0];
  // A size the row cannot know about, as the list was last loaded before it was stored.
  resized.preferredWidth = 820;
  resized.preferredHeight = 640;
  EXPECT_TRUE(store().updateBookmark(resized).ok());

  // The click has to change the flag on the store's present record. Writing back the copy that the
  // row was built from would lose the 820 by 640 stored a moment ago.
  ASSERT_TRUE(rowButton(0, 2).click());
  EXPECT_TRUE(stored("A").shouldReloadOnOpen);
  EXPECT_EQ(stored("A").preferredWidth, 820);
  EXPECT_EQ(stored("A").preferredHeight, 640);
}

TEST_F(BookmarkListViewControllerTest, WithoutADelegateNoButtonHasAnyEffect) {
  start({plain("A", "Alpha", "https://alpha.example/")});
  const std::string before = testing::readText(folder() / "bookmarks.json");
  // Leaves the list without a delegate, since the fixture held the one that kept it alive. Events
  // are no longer logged after this, and events() must not be called because it dereferences the
  // same pointer.
  dropDelegate();
  // The six switches and the edit button. Delete is pressed separately below, because it asks a
  // question that needs an answer queued first.
  for (std::size_t button = 0; button < 7; ++button) {
    ASSERT_TRUE(rowButton(0, button).click()) << button;
  }
  // The delete confirmation is still asked, and nothing is deleted.
  fake.dialogs().answerNextAlertWith("Delete");
  ASSERT_TRUE(rowButton(0, 7).click());
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
  // Even with "Delete" chosen, the file is the same to the byte.
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
  // "+ New Bookmark" and a double click do nothing either.
  ASSERT_TRUE(dynamic_cast<FakeButton&>(*list().addButton()).click());
  EXPECT_TRUE(table().doubleClick(0));
  // Still the one alert from the delete button, so neither of the last two actions put up another.
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
}

TEST_F(BookmarkListViewControllerTest, AButtonOfARowThatIsGoneDoesNothing) {
  start(
      {plain("A", "Alpha", "https://alpha.example/"), plain("B", "Beta", "https://beta.example/")});
  // Keeps the row's view alive. The reference to its button on the next line would otherwise be
  // left pointing at nothing once the search removes the row.
  const std::shared_ptr<platform::View> cell = table().cell("actions", 1);
  FakeButton& pinOfB = rowButton(1, 0);
  searchField().typeText("alpha");  // row 1 is gone
  ASSERT_TRUE(pinOfB.click());
  // A is checked as well, because it is the row that remains and a click meant for the missing row
  // must not fall through to it.
  EXPECT_FALSE(stored("B").isPinned);
  EXPECT_FALSE(stored("A").isPinned);
}

// ---- deleting ----

TEST_F(BookmarkListViewControllerTest, DeleteAsksWithTheTitleInQuotesAndCancelChangesNothing) {
  // The title has quotes of its own. They go into the question as they are, inside the pair that
  // surrounds the title, without escaping.
  start({plain("A", "Say \"hi\" to \"them\"", "https://a.example/"),
         plain("B", "Beta", "https://b.example/")});
  const std::string before = testing::readText(folder() / "bookmarks.json");
  events().clear();
  fake.dialogs().answerNextAlertWith("Cancel");
  ASSERT_TRUE(rowButton(0, 7).click());

  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const auto& shown = fake.dialogs().alerts()[0];
  // The question is modal, although the list has a window a sheet could hang on. The import and
  // export messages use a sheet in that situation.
  EXPECT_EQ(shown.kind, fake::FakeDialogs::Kind::Modal);
  EXPECT_EQ(shown.alert.message, "Delete Bookmark");
  EXPECT_EQ(shown.alert.informativeText,
            "Are you sure you want to delete \"Say \"hi\" to \"them\"\"?");
  EXPECT_THAT(shown.alert.buttons, ElementsAre("Delete", "Cancel"));
  EXPECT_EQ(shown.alert.style, platform::AlertStyle::Warning);
  // Cancelling causes no announcement and no reload, and the file is not altered.
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(testing::readText(folder() / "bookmarks.json"), before);
  EXPECT_EQ(store().bookmarks().size(), 2u);
}

TEST_F(BookmarkListViewControllerTest, DeleteRemovesTheRecordWhichTheStoreAnnounces) {
  start({plain("A", "Alpha", "https://a.example/"), plain("B", "Beta", "https://b.example/")});
  events().clear();
  fake.dialogs().answerNextAlertWith("Delete");
  ASSERT_TRUE(rowButton(0, 7).click());
  // The table follows from the store's announcement: it reloads once, after the post, and not a
  // second time on the delete button's own account.
  EXPECT_THAT(events(), ElementsAre("post", "reload"));
  EXPECT_THAT(shownTitles(), ElementsAre("Beta"));
  EXPECT_EQ(fileContents(), store().bookmarks());
  EXPECT_EQ(store().bookmarks().size(), 1u);
}

// ---- double click ----

TEST_F(BookmarkListViewControllerTest, ADoubleClickOpensTheRowsBookmarkAndNothingWithoutARow) {
  start({plain("A", "Alpha", "https://a.example/"), plain("B", "Beta", "https://b.example/")});
  events().clear();
  // A double click in the empty area under the last row is delivered but belongs to no bookmark,
  // so nothing may be opened.
  EXPECT_TRUE(table().doubleClickBelowRows());
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_TRUE(table().doubleClick(1));
  EXPECT_THAT(events(), ElementsAre("openBookmarkInPopover B"));

  searchField().typeText("alp");
  // Cleared after the typing, so that neither the earlier opening of B nor anything logged by the
  // search is left in the comparison.
  events().clear();
  EXPECT_TRUE(table().doubleClick(0));
  EXPECT_THAT(events(), ElementsAre("openBookmarkInPopover A"));
}

// ---- long titles ----

class LongTitleRowTest : public BookmarkListViewControllerTest,
                         public ::testing::WithParamInterface<testing::LongTitleCase> {};

TEST_P(LongTitleRowTest, TheRowAndTheDeleteConfirmationShowTheCutTitle) {
  // The case supplies both the full title and the form expected on the screen, so the rule for
  // cutting is stated in one place for the row and the question alike.
  start({plain("A", GetParam().title, "https://a.example/")});
  EXPECT_THAT(shownTitles(), ElementsAre(GetParam().shown));

  fake.dialogs().answerNextAlertWith("Cancel");
  // Button 7 is delete; its question has to show the same cut title as the row.
  ASSERT_TRUE(rowButton(0, 7).click());
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  EXPECT_EQ(fake.dialogs().alerts()[0].alert.informativeText,
            "Are you sure you want to delete \"" + GetParam().shown + "\"?");
  // What is stored stays whole.
  EXPECT_EQ(stored("A").title, GetParam().title);
}

TEST_P(LongTitleRowTest, TheManagersWindowKeepsItsOwnSize) {
  // Only the store is started here, because the window controller under test makes its own window
  // and its own list.
  startStore({plain("A", GetParam().title, "https://a.example/")});
  BookmarkListWindowController manager(fake, store(), notifications, {});
  manager.showWindow();
  ASSERT_FALSE(fake.windows().empty());
  // A long title must not stretch the window through the natural width of its label; the content
  // keeps the size the list asks for.
  EXPECT_EQ(fake.windows().back()->contentRect().size, List::kViewSize);
}

TEST_F(BookmarkListViewControllerTest, AnAddressOfMegabytesIsShownCutInItsCellAndKeptWhole) {
  // The fixed part is 19 characters, so the address comes to 2,000,019 bytes.
  const std::string address = "https://a.example/?" + std::string(2'000'000, 'q');
  start({plain("A", "Alpha", address)});
  auto* label = fake::findView<fake::FakeLabel>(table().cell(List::kURLColumn, 0));
  ASSERT_NE(label, nullptr);
  // The limit is 1003 because the text ends in "...": at most 1000 bytes of the address and the
  // three dots.
  EXPECT_LE(label->text().size(), 1003u);
  EXPECT_TRUE(label->text().starts_with("https://a.example/?qqq"));
  EXPECT_TRUE(label->text().ends_with("..."));
  // The cut is for display only; the store still holds the full address.
  EXPECT_EQ(stored("A").url, address);
}

// Applies to both long title tests above, so each case runs twice, once against the row and the
// question and once against the manager's window.
INSTANTIATE_TEST_SUITE_P(Lengths, LongTitleRowTest, ::testing::ValuesIn(testing::longTitleCases()),
                         testing::LongTitleCaseName{});

}  // namespace
}  // namespace wrenlight
