/*
 * Exercises the menu bar items kept for flagged bookmarks, with fakes in place of the status bar,
 * network, dialogs and desktop. The fixture's start() fills the store, watches the change
 * notification and creates the manager, so it has to run before the helpers that read an item or
 * the store. A test then clicks an item, picks a menu entry, edits the store or completes a
 * pending request by hand, which lets it choose the order in which answers arrive. The outcome is
 * read from the shared event list, from the one-line description of an item, and from the record
 * both in memory and in the saved file. Tables of cases cover the icon rules, the menu entries and
 * the icon dialog, with one fresh fixture for each row.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/Notifications.h"
#include "model/Presets.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/behaviour/LongTitles.h"
#include "tests/fake/MenuSearch.h"
#include "tests/fake/ViewSearch.h"
#include "tray_items/BookmarkTrayItems.h"
#include "wrenlight/FaviconService.h"

namespace wrenlight {
namespace {

using fake::FakeHttpClient;
using platform::MouseButton;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The status bar controller's side, as a list of what it was asked.
class RecordingDelegate : public BookmarkTrayItemsDelegate {
 public:
  // The list is held by reference and belongs to whoever builds the delegate, so it must outlive
  // the delegate. Sharing it lets delegate calls and change notifications land in one sequence
  // that a test can compare as a whole.
  explicit RecordingDelegate(std::vector<std::string>& events) : events_(events) {}

  // Records only the id in the event, and keeps the item's address apart, so a test can check that
  // the click was reported for the very item that was clicked.
  void openBookmarkFromMenubar(const Bookmark& bookmark, platform::StatusItem& item) override {
    events_.push_back("open " + bookmark.id);
    openedAt = &item;
  }
  // Keeps a copy of the whole bookmark besides the event. Two records may share an id, and then
  // only the other fields, such as the title, tell which one was handed over.
  void openDetachedWindow(const Bookmark& bookmark) override {
    events_.push_back("detach " + bookmark.id);
    lastBookmark = bookmark;
  }
  int unreadCount(std::string_view) const override { return 0; }

  platform::StatusItem* openedAt = nullptr;
  std::optional<Bookmark> lastBookmark;

 private:
  std::vector<std::string>& events_;
};

// Whole values print without decimals, so 15.0 becomes "15" and the expected strings stay short.
// Other values take the six decimals of std::to_string, so 13.05 would read "13.050000".
std::string number(double value) {
  return value == std::floor(value) ? std::to_string(static_cast<long long>(value))
                                    : std::to_string(value);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new weight here. A value outside the three named ones reaches the last return and reads "?".
std::string weightName(platform::FontWeight weight) {
  switch (weight) {
    case platform::FontWeight::Regular:
      return "regular";
    case platform::FontWeight::Medium:
      return "medium";
    case platform::FontWeight::Bold:
      return "bold";
  }
  return "?";
}

// What the user sees on an item, in one line: "nothing", "decoded 16x16", "decoded 22x22
// template", "symbol star 15 medium template", "text "Y" 13 bold". A state that mixes a
// picture with a text shows both, so a table cannot miss it.
std::string shown(const fake::FakeStatusItem& item) {
  // Stays empty when the item has no image, or one that is not a FakeImage, because dynamic_cast
  // then gives null. The code below takes an empty picture to mean that no picture is shown.
  std::string picture;
  if (const auto* image = dynamic_cast<const fake::FakeImage*>(item.image().get())) {
    picture = fake::describe(item.image());
    // A symbol is described by point size and weight, any other image by its width and height. A
    // star at 15 points ends in "15 medium", a downloaded picture in "16x16".
    if (image->kind() == fake::FakeImage::Kind::Symbol) {
      picture += " " + number(image->pointSize()) + " " + weightName(image->weight());
    } else {
      picture += " " + number(image->size().width) + "x" + number(image->size().height);
    }
    if (image->isTemplate()) {
      picture += " template";
    }
  }
  // The image position decides which part counts as the content. With a position that shows an
  // image, a leftover title is reported as an extra, and neither picture nor title gives
  // "nothing". With NoImage the text is reported even when it is empty, so an item set to an empty
  // text differs from one not drawn yet.
  if (item.imagePosition() != platform::ImagePosition::NoImage) {
    if (!item.title().empty()) {
      picture += " with the title \"" + item.title() + "\"";
    }
    return picture.empty() ? "nothing" : picture;
  }
  std::string text = "text \"" + item.title() + "\"";
  // The font is optional, so an item whose text was set without one ends after the closing quote,
  // which a table expecting a size and weight would catch.
  if (item.font()) {
    text += " " + number(item.font()->size) + " " + weightName(item.font()->weight);
  }
  return picture.empty() ? text : picture + " and " + text;
}

// Builds the address a favicon request is expected to have. The host is appended as it is given,
// so an empty host leaves the address ending in "domain=", which is what the tables expect for a
// bookmark without a usable host.
std::string faviconRequest(const std::string& host) {
  return "https://" + std::string(kFaviconServiceHost) + "/s2/favicons?sz=64&domain=" + host;
}

class BookmarkTrayItemsTest : public testing::ControllerTest {
 protected:
  // The store must be filled before the manager is created, since the manager is handed that store
  // and draws its first items from it. The observer is added before the manager exists, so
  // notifications are recorded from the beginning. Without a delegate the manager still runs, and
  // a test can set one later.
  BookmarkTrayItems& start(const std::vector<Bookmark>& bookmarks, bool withDelegate = true) {
    startStore(bookmarks);
    // The registration is kept in a member so that it lives as long as the fixture, because the
    // callback writes to the fixture's own event list.
    posted_ =
        notifications.addObserver(kBookmarksDidChange.name, [this] { events.push_back("posted"); });
    manager_ = BookmarkTrayItems::create(fake, store(), notifications);
    if (withDelegate) {
      manager_->setDelegate(delegate_);
    }
    return *manager_;
  }

  // A bookmark with the flag set that gives it an item. Tests use the plain bookmark() helper for
  // records that must stay out of the menu bar.
  Bookmark flagged(const std::string& id, const std::string& title, const std::string& url) {
    Bookmark b = bookmark(id, title, url);
    b.isAddedToMenuBar = true;
    return b;
  }

  // Looks an item up by its stable id, so bookmark "A" is found as "wrenlight-A". After the item
  // is removed the lookup gives null, while a pointer taken earlier can still be asked whether it
  // was removed.
  fake::FakeStatusItem* itemFor(const std::string& id) {
    return fake.statusBar().item("wrenlight-" + id);
  }
  // Returns a copy, so editing it does not touch the store. The result of the lookup is
  // dereferenced unchecked, so the id must be in the store.
  Bookmark stored(const std::string& id) { return *store().bookmarkWithId(id); }
  // What the bookmarks file holds now.
  std::vector<Bookmark> savedFile() {
    // A file that does not decode gives an empty list instead of stopping the test here. Callers
    // that read a record with at() then fail on the missing index.
    Result<BookmarkCollection> decoded =
        decodeBookmarks(testing::readText(folder() / "bookmarks.json"));
    return decoded.ok() ? decoded->bookmarks : std::vector<Bookmark>{};
  }
  // A change made elsewhere in the program, which the store announces.
  void changeAndPost(const std::string& id, const std::function<void(Bookmark&)>& change) {
    // Works on a copy of the current record and hands it back whole, so fields the callback leaves
    // alone keep what the store holds now. The update is sent even when the callback ends up
    // changing nothing.
    Bookmark b = stored(id);
    change(b);
    EXPECT_TRUE(store().updateBookmark(b).ok());
  }
  // The server answers the newest request for `url` still waiting.
  void answer(const std::string& url, const platform::HttpResponse& response) {
    // Takes a copy of the pending list, since completing a request changes the list it came from.
    const std::vector<platform::HttpRequest> pending = fake.http().pending();
    // Walks from the back so that the latest of several requests for one address is answered,
    // which is the one its item still waits for. The index is a signed int because the loop ends
    // by going below zero, and an unsigned one would wrap round instead.
    for (int index = static_cast<int>(pending.size()) - 1; index >= 0; --index) {
      if (pending[static_cast<std::size_t>(index)].url == url) {
        fake.http().complete(index, response);
        return;
      }
    }
    ADD_FAILURE() << "no pending request for " << url;
  }
  // The menu the desktop shows by itself on a secondary click.
  platform::Menu exportedMenu(const std::string& id) {
    // The item must exist, since the pointer is used unchecked. A missing menu is recorded as a
    // failure without ending the test, and the empty menu returned in its place keeps the caller
    // from reading an empty optional.
    std::optional<platform::Menu> menu = itemFor(id)->contextMenu();
    EXPECT_TRUE(menu) << "no context menu for " << id;
    return menu.value_or(platform::Menu{});
  }

  // The order of these members matters. The event list is declared first because the delegate's
  // initializer takes a reference to it, and members are built in this order. They are destroyed
  // in reverse, so the list outlives the registration, the manager and the delegate that lead to
  // it.
  std::vector<std::string> events;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>(events);
  std::shared_ptr<BookmarkTrayItems> manager_;

 private:
  NotificationCenter::Registration posted_;
};

// ---- keeping the items in step ----

TEST_F(BookmarkTrayItemsTest, NoFlaggedBookmarkMeansNoItem) {
  // Checks both sides, the items the status bar made and the manager's own map, so an item created
  // and then forgotten by the manager would be noticed.
  start({bookmark("A", "Plain", "https://a.example/")});
  EXPECT_TRUE(fake.statusBar().allItems().empty());
  EXPECT_TRUE(manager_->statusItems().empty());
}

TEST_F(BookmarkTrayItemsTest, EachFlaggedBookmarkGetsAnItemInListOrder) {
  start({flagged("A", "Alpha", "https://a.example/"), bookmark("B", "Beta", "https://b.example/"),
         flagged("C", "Gamma", "https://c.example/")});
  // Collects the ids in the order the status bar holds its items. B lies between A and C in the
  // list but is not flagged, so the result must skip it and keep the others in place.
  std::vector<std::string> made;
  for (const auto& item : fake.statusBar().allItems()) {
    made.push_back(item->stableId());
  }
  EXPECT_THAT(made, ElementsAre("wrenlight-A", "wrenlight-C"));
  for (const auto& [id, title] : {std::pair{"A", "Alpha"}, std::pair{"C", "Gamma"}}) {
    fake::FakeStatusItem* item = itemFor(id);
    ASSERT_NE(item, nullptr);
    // The map must hold the same object the status bar made. Comparing addresses rules out a
    // second item with an equal id.
    EXPECT_EQ(manager_->statusItems().at(id).get(), item);
    EXPECT_EQ(item->toolTip(), title);
    EXPECT_TRUE(item->hasClickHandler());
    EXPECT_TRUE(item->hasContextMenuProvider());
    // Never an attached menu: it would take the left clicks.
    EXPECT_FALSE(item->menu());
    // Nothing shows while the favicon is on its way.
    EXPECT_EQ(shown(*item), "nothing");
  }
  EXPECT_EQ(manager_->statusItems().size(), 2u);
  // A click on an item opens its own bookmark.
  events.clear();
  // Clicks in the reverse of the creation order, so a handler bound to the wrong item, or to the
  // last one made, would give a different sequence.
  itemFor("C")->click(MouseButton::Left);
  itemFor("A")->click(MouseButton::Left);
  EXPECT_THAT(events, ElementsAre("open C", "open A"));
}

TEST_F(BookmarkTrayItemsTest, ClearingOneFlagRemovesOnlyThatItemAndItsTag) {
  start({flagged("A", "Alpha", "https://a.example/"), flagged("B", "Beta", "https://b.example/"),
         flagged("C", "Gamma", "https://c.example/")});
  // Addresses are taken before the change. An item that was removed and made again would have the
  // right id but another address, and the comparisons below would fail.
  fake::FakeStatusItem* a = itemFor("A");
  fake::FakeStatusItem* b = itemFor("B");
  fake::FakeStatusItem* c = itemFor("C");

  changeAndPost("B", [](Bookmark& bookmark) { bookmark.isAddedToMenuBar = false; });
  EXPECT_TRUE(b->isRemoved());
  // One removal, together with a total of three items ever made, shows that the change was applied
  // by taking out B alone and not by rebuilding the whole row.
  EXPECT_EQ(fake.statusBar().removeCount(), 1);
  EXPECT_EQ(itemFor("A"), a);
  EXPECT_EQ(itemFor("C"), c);
  EXPECT_EQ(fake.statusBar().allItems().size(), 3u);  // none made anew
  EXPECT_FALSE(manager_->statusItems().contains("B"));
  EXPECT_EQ(manager_->statusItems().size(), 2u);

  // Deleting a bookmark takes its item away too.
  EXPECT_TRUE(store().deleteBookmark("C").ok());
  EXPECT_TRUE(c->isRemoved());
  EXPECT_EQ(manager_->statusItems().size(), 1u);
}

TEST_F(BookmarkTrayItemsTest, EveryChangeOfTheBookmarkUpdatesTheSameItem) {
  // An emoji keeps this bookmark from requesting anything, so what the item shows depends only on
  // the updates and not on an answer still to come.
  Bookmark a = flagged("A", "Alpha", "https://a.example/");
  a.customEmoji = "\xF0\x9F\x9A\x80";  // 🚀
  start({a});
  fake::FakeStatusItem* item = itemFor("A");
  // Creating the item may already refresh its menu, so later counts are compared with this
  // starting value. Two changes follow, hence the expected increase of exactly two.
  const int refreshes = item->refreshContextMenuCount();

  changeAndPost("A", [](Bookmark& b) { b.title = "Renamed"; });
  EXPECT_EQ(itemFor("A"), item);
  EXPECT_EQ(item->toolTip(), "Renamed");
  events.clear();
  item->click(MouseButton::Left);
  EXPECT_THAT(events, ElementsAre("open A"));
  EXPECT_EQ(shown(*item), "text \"\xF0\x9F\x9A\x80\" 15 regular");
  // The menu the desktop keeps follows every change of the bookmark, also one the picture does
  // not show, which fetches nothing.
  changeAndPost("A", [](Bookmark& b) { b.shouldReloadOnOpen = true; });
  EXPECT_EQ(item->refreshContextMenuCount(), refreshes + 2);
  EXPECT_EQ(shown(*item), "text \"\xF0\x9F\x9A\x80\" 15 regular");
}

// Item ids come from bookmark ids, so two records with id "X" can have only one item between them.
// The test follows that item through drawing, clicking, editing and removal, to see that each step
// goes by the later record.
TEST_F(BookmarkTrayItemsTest, TwoRecordsWithOneIdShareOneItemConfiguredFromTheLater) {
  Bookmark first = flagged("X", "First", "https://first.example/");
  first.customEmoji = "1";
  Bookmark second = flagged("X", "Second", "https://second.example/");
  second.customEmoji = "2";
  start({first, second}, /*withDelegate=*/false);
  ASSERT_EQ(fake.statusBar().allItems().size(), 1u);
  fake::FakeStatusItem* item = itemFor("X");
  EXPECT_EQ(item->toolTip(), "Second");
  EXPECT_EQ(item->title(), "2");
  EXPECT_EQ(manager_->statusItems().size(), 1u);
  // Nothing was fetched for either: both have an emoji.
  EXPECT_TRUE(fake.http().requests().empty());

  // Clicks and the menu go by the record the item shows, not merely the first with its id.
  manager_->setDelegate(delegate_);
  // The event names only the id, which both records share. The detached window below hands over
  // the whole record, and its title "Second" is what tells them apart.
  item->click(MouseButton::Left);
  EXPECT_THAT(events, ElementsAre("open X"));
  ASSERT_TRUE(fake::choose(exportedMenu("X"), {"Detach Window"}));
  EXPECT_EQ(delegate_->lastBookmark->title, "Second");
  // The edit must reach the record by more than its id: index 0 stays as it was and index 1, the
  // one the item shows, gets the switch.
  ASSERT_TRUE(fake::choose(exportedMenu("X"), {"Reload on Every Open"}));
  EXPECT_FALSE(store().bookmarks()[0].shouldReloadOnOpen);
  EXPECT_TRUE(store().bookmarks()[1].shouldReloadOnOpen);

  // Taken out of the menu bar, the item goes, whichever record it showed.
  ASSERT_TRUE(fake::choose(exportedMenu("X"), {"Remove from Menubar"}));
  EXPECT_TRUE(item->isRemoved());
  // Removal has to clear the flag on both records. Were either still flagged, the id would still
  // ask for an item and the entry would seem to do nothing.
  EXPECT_FALSE(store().bookmarks()[0].isAddedToMenuBar);
  EXPECT_FALSE(store().bookmarks()[1].isAddedToMenuBar);
}

TEST_F(BookmarkTrayItemsTest, ItemsComeBeforeAnyDelegateAndClicksWaitForIt) {
  // The item must appear without a delegate, as its look depends only on the store. A click made
  // now is dropped and not kept for later: after the delegate is set, one more click leaves a
  // single "open A" in the list.
  start({flagged("A", "Alpha", "https://a.example/")}, /*withDelegate=*/false);
  ASSERT_NE(itemFor("A"), nullptr);
  itemFor("A")->click(MouseButton::Left);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fake.workspace().openedURLs().empty());

  manager_->setDelegate(delegate_);
  itemFor("A")->click(MouseButton::Left);
  EXPECT_THAT(events, ElementsAre("open A"));
  // The event shows that the right bookmark was opened; the address shows that the delegate was
  // also given the item that was clicked.
  EXPECT_EQ(delegate_->openedAt, itemFor("A"));

  // Once the delegate is gone, clicks do nothing again.
  delegate_.reset();
  itemFor("A")->click(MouseButton::Left);
  EXPECT_THAT(events, ElementsAre("open A"));
}

TEST_F(BookmarkTrayItemsTest, AGoneManagerLeavesItsItemsInert) {
  start({flagged("A", "Alpha", "https://a.example/")});
  // The menu is exported while the manager still exists, as a desktop may go on showing a menu
  // after its owner is gone. Its actions then run without the manager.
  const platform::Menu menu = exportedMenu("A");
  fake::FakeStatusItem* item = itemFor("A");
  manager_.reset();
  item->click(MouseButton::Left);
  item->click(MouseButton::Right);
  EXPECT_FALSE(item->contextMenu());
  ASSERT_TRUE(fake::choose(menu, {"Always on Top"}));
  EXPECT_THAT(events, IsEmpty());
  EXPECT_TRUE(item->poppedUpMenus().empty());
  // A new bookmark starts with this flag true, and its entry would switch it to false. Finding it
  // still true shows that the old menu's choice stored nothing.
  EXPECT_TRUE(stored("A").isAlwaysOnTop);
}

// ---- clicks ----

TEST_F(BookmarkTrayItemsTest, ARightClickShowsTheContextMenuAndNeverOpens) {
  // Each case sets flags that could steer a left click elsewhere or alter how the bookmark opens.
  // A right click must ignore them all, including the last case where three are set together.
  struct Case {
    const char* name;
    std::function<void(Bookmark&)> flags;
  };
  const Case cases[] = {{"plain", [](Bookmark&) {}},
                        {"system browser", [](Bookmark& b) { b.openInSystemBrowser = true; }},
                        {"window", [](Bookmark& b) { b.prefersDetached = true; }},
                        {"everything", [](Bookmark& b) {
                           b.openInSystemBrowser = b.prefersDetached = b.shouldReloadOnOpen = true;
                         }}};
  std::vector<Bookmark> bookmarks;
  for (const Case& c : cases) {
    // The case name serves as both id and title, which lets the loop below find the item by name
    // and makes a failure message readable.
    Bookmark b = flagged(c.name, c.name, "https://r.example/");
    c.flags(b);
    bookmarks.push_back(b);
  }
  start(bookmarks);
  for (const Case& c : cases) {
    fake::FakeStatusItem* item = itemFor(c.name);
    ASSERT_TRUE(item->click(MouseButton::Right)) << c.name;
    // Exactly one menu per click. The exported menu is read only after this, so building it cannot
    // be mistaken for a second popup.
    ASSERT_EQ(item->poppedUpMenus().size(), 1u) << c.name;
    // The same menu the desktop shows by itself.
    EXPECT_EQ(fake::titles(item->poppedUpMenus()[0]), fake::titles(exportedMenu(c.name)));
    // An attached menu would have the item answer left clicks with it, so the popup must leave
    // none behind. The left click at the end checks the same from the outside.
    EXPECT_FALSE(item->menu()) << c.name;
  }
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fake.workspace().openedURLs().empty());

  // Later left clicks still reach the item.
  itemFor("plain")->click(MouseButton::Left);
  EXPECT_THAT(events, ElementsAre("open plain"));
}

TEST_F(BookmarkTrayItemsTest, AMiddleClickDoesNothing) {
  // The two bookmarks cover both ways a left click can go, to the delegate and to the system
  // browser. A middle click must take neither, so the event list and the opened addresses are both
  // checked.
  Bookmark system = flagged("S", "System", "https://s.example/");
  system.openInSystemBrowser = true;
  start({flagged("A", "Alpha", "https://a.example/"), system});
  itemFor("A")->click(MouseButton::Middle);
  itemFor("S")->click(MouseButton::Middle);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fake.workspace().openedURLs().empty());
  EXPECT_TRUE(itemFor("A")->poppedUpMenus().empty());
}

TEST_F(BookmarkTrayItemsTest, SystemBrowserBookmarksGoToTheDefaultBrowser) {
  struct Case {
    const char* stored;
    // Empty when the click must open nothing at all, as with "not a url".
    std::optional<const char*> opened;
  };
  const Case cases[] = {
      {"example.org", "https://example.org"},
      {"http://example.org/", "http://example.org/"},
      {"https://example.org/a?b=c", "https://example.org/a?b=c"},
      // The prefix test is case-sensitive.
      {"HTTPS://example.org", "https://HTTPS://example.org"},
      {"Http://example.org", "https://Http://example.org"},
      {"ftp://example.org", "https://ftp://example.org"},
      {"not a url", std::nullopt},
  };
  std::vector<Bookmark> bookmarks;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Ids are built from the index, S0, S1 and so on, because the stored address cannot serve as a
    // tidy id and several rows look alike.
    Bookmark b = flagged("S" + std::to_string(i), "System", cases[i].stored);
    b.openInSystemBrowser = true;
    bookmarks.push_back(b);
  }
  start(bookmarks);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The opened addresses pile up over the loop, so each row is measured against the count just
    // before its own click.
    const std::size_t before = fake.workspace().openedURLs().size();
    itemFor("S" + std::to_string(i))->click(MouseButton::Left);
    if (cases[i].opened) {
      ASSERT_EQ(fake.workspace().openedURLs().size(), before + 1) << cases[i].stored;
      EXPECT_EQ(fake.workspace().openedURLs().back(), *cases[i].opened);
    } else {
      EXPECT_EQ(fake.workspace().openedURLs().size(), before) << cases[i].stored;
    }
  }
  // None of these clicks may reach the delegate, not even the one whose address cannot be opened:
  // it is dropped and not shown in the program's own window.
  EXPECT_TRUE(events.empty());
}

TEST_F(BookmarkTrayItemsTest, ClicksOnAGoneBookmarkAreIgnored) {
  start({flagged("A", "Alpha", "https://a.example/")});
  // The pointer and the menu are both taken before the deletion, as afterwards the item can no
  // longer be looked up by id.
  fake::FakeStatusItem* item = itemFor("A");
  const platform::Menu menu = exportedMenu("A");
  events.clear();
  // The item goes with its bookmark; a click the desktop was already delivering, or a choice
  // in the menu it still shows, finds nothing to act on.
  EXPECT_TRUE(store().deleteBookmark("A").ok());
  EXPECT_TRUE(item->isRemoved());
  item->click(MouseButton::Left);
  item->click(MouseButton::Right);
  ASSERT_TRUE(fake::choose(menu, {"Detach Window"}));
  ASSERT_TRUE(fake::choose(menu, {"Reload on Every Open"}));
  // The only notification is the deletion's own. A second one would mean that a menu choice had
  // written a record back.
  EXPECT_THAT(events, ElementsAre("posted"));  // the deletion
  EXPECT_TRUE(item->poppedUpMenus().empty());
  EXPECT_FALSE(item->contextMenu());
  EXPECT_TRUE(store().bookmarks().empty());
}

TEST_F(BookmarkTrayItemsTest, ALeftClickOpensTheBookmarkAsStoredAtClickTime) {
  start({flagged("A", "Alpha", "https://a.example/")});
  // The item was made while the bookmark still opened in the program. The click has to look the
  // record up again, since acting on what was known at creation would call the delegate.
  Bookmark changed = stored("A");
  changed.openInSystemBrowser = true;
  EXPECT_TRUE(store().updateBookmark(changed).ok());
  events.clear();
  itemFor("A")->click(MouseButton::Left);
  EXPECT_THAT(fake.workspace().openedURLs(), ElementsAre("https://a.example/"));
  EXPECT_TRUE(events.empty());
}

// ---- what an item shows ----

struct IconCase {
  const char* name;
  std::function<void(Bookmark&)> fields;
  // The one request that goes out, if any.
  std::optional<std::string> request;
  // Without an answer the request stays pending, and the expected look is that of an item still
  // waiting. An answer may be given only together with a request, whose address is used to find
  // it.
  std::optional<platform::HttpResponse> answer;
  std::string shows;
};

// GoogleTest finds this overload by the argument's namespace and uses it to print the parameter.
// Without it, a failing row would be shown as raw bytes.
void PrintTo(const IconCase& c, std::ostream* os) {
  *os << c.name;
}

class TrayItemIconTest : public BookmarkTrayItemsTest,
                         public ::testing::WithParamInterface<IconCase> {};

// Checks the network side first and the look second. The requests are read before the answer is
// given, so they show what the first drawing asked for: at most one address, and none when the
// icon needs no download.
TEST_P(TrayItemIconTest, ShowsWhatTheFirstApplicableRuleGives) {
  const IconCase& c = GetParam();
  Bookmark b = flagged("A", "youtube", "https://www.youtube.com/watch?v=1");
  c.fields(b);
  start({b});
  std::vector<std::string> requested;
  for (const platform::HttpRequest& request : fake.http().requests()) {
    requested.push_back(request.url);
  }
  if (c.request) {
    EXPECT_THAT(requested, ElementsAre(*c.request));
  } else {
    EXPECT_THAT(requested, IsEmpty());
  }
  if (c.answer) {
    // Completing the request runs the handler within this call, so the item can be read directly
    // afterwards.
    answer(*c.request, *c.answer);
  }
  EXPECT_EQ(shown(*itemFor("A")), c.shows);
}

// A successful answer holding a square picture. The edge is the size of the source and differs
// from the size shown: a 64 pixel picture ends up as 16x16 by default.
const auto png = [](double edge) { return FakeHttpClient::ok(fake::pngBytes({edge, edge})); };

// The rows pin down an order: an icon address that parses, then the symbol field, then the custom
// emoji, and last the favicon with the title's first letter as its fallback. Without a chosen
// size, pictures are 16 points and symbols and texts 15. The fallback letter is 13 bold at any
// chosen size, in upper case, so "youtube" gives "Y".
INSTANTIATE_TEST_SUITE_P(
    Rules, TrayItemIconTest,
    ::testing::Values(
        // An icon address that parses wins, and only the download is tried.
        IconCase{"IconUrlWinsOverTheSymbol",
                 [](Bookmark& b) {
                   b.iconURL = "https://icons.example/a.png";
                   b.sfSymbolName = "star";
                 },
                 "https://icons.example/a.png", png(64), "decoded 16x16"},
        IconCase{"AFailedDownloadKeepsTheButtonWithoutFallback",
                 [](Bookmark& b) {
                   // Both fields are set so that a fallback would be visible. Once the address has
                   // parsed the choice is made, and a failed download leaves the item as it was
                   // without turning to the star.
                   b.iconURL = "https://icons.example/a.png";
                   b.sfSymbolName = "star";
                 },
                 "https://icons.example/a.png", FakeHttpClient::failure("offline"), "nothing"},
        IconCase{"AnswersThatAreNoPictureKeepTheButton",
                 [](Bookmark& b) { b.iconURL = "https://icons.example/a.png"; },
                 "https://icons.example/a.png", FakeHttpClient::ok("<html>Not found</html>"),
                 "nothing"},
        IconCase{"AnAnswerWithoutBodyKeepsTheButton",
                 [](Bookmark& b) { b.iconURL = "https://icons.example/a.png"; },
                 "https://icons.example/a.png", platform::HttpResponse{200, std::nullopt, {}},
                 "nothing"},
        IconCase{"AFailedRequestKeepsTheButtonWhateverItsBody",
                 [](Bookmark& b) { b.iconURL = "https://icons.example/a.png"; },
                 "https://icons.example/a.png",
                 platform::HttpResponse{200, fake::pngBytes(), "connection reset"}, "nothing"},
        IconCase{"AnOversizedBodyIsAFailedDownload",
                 [](Bookmark& b) { b.iconURL = "https://icons.example/a.png"; },
                 "https://icons.example/a.png",
                 FakeHttpClient::ok(fake::pngBytes() +
                                    std::string(platform::HttpRequest::kDefaultMaximumBytes, 'x')),
                 "nothing"},
        IconCase{"AnSvgAddressInCapitalsGivesATemplate",
                 [](Bookmark& b) { b.iconURL = "https://icons.example/LOGO.SVG"; },
                 "https://icons.example/LOGO.SVG", FakeHttpClient::ok(fake::svgBytes()),
                 "decoded 16x16 template"},
        IconCase{"APngServedFromAnSvgAddressIsATemplateToo",
                 [](Bookmark& b) { b.iconURL = "https://icons.example/a.svg"; },
                 "https://icons.example/a.svg", png(32), "decoded 16x16 template"},
        IconCase{"DownloadedPicturesTakeTheChosenSize",
                 [](Bookmark& b) {
                   // The chosen size is used for both sides, so a 64 pixel source with size 22 is
                   // shown as 22x22.
                   b.iconURL = "https://icons.example/a.png";
                   b.menubarIconSize = 22;
                 },
                 "https://icons.example/a.png", png(64), "decoded 22x22"},
        IconCase{"AnIconAddressThatDoesNotParseIsPassedOver",
                 [](Bookmark& b) {
                   // Parsing is what decides here, not the presence of a value. This text does not
                   // parse, so no request goes out and the next rule, the symbol, applies.
                   b.iconURL = "not an address";
                   b.sfSymbolName = "star";
                 },
                 std::nullopt, std::nullopt, "symbol star 15 medium template"},
        IconCase{"AnEmptyIconAddressIsPassedOver",
                 [](Bookmark& b) {
                   // A field that is present but empty counts the same as an absent one for the
                   // address, so the emoji is reached.
                   b.iconURL = "";
                   b.customEmoji = "\xF0\x9F\x9A\x80";
                 },
                 std::nullopt, std::nullopt, "text \"\xF0\x9F\x9A\x80\" 15 regular"},
        IconCase{"ASymbolIsATemplateAtTheChosenSize",
                 [](Bookmark& b) {
                   // One size setting serves both symbols and pictures: here it becomes the point
                   // size, replacing the default of 15.
                   b.sfSymbolName = "star";
                   b.menubarIconSize = 22;
                 },
                 std::nullopt, std::nullopt, "symbol star 22 medium template"},
        IconCase{"AnEmojiInTheSymbolFieldIsShownAsMediumText",
                 [](Bookmark& b) { b.sfSymbolName = "\xF0\x9F\x9A\x80"; }, std::nullopt,
                 std::nullopt, "text \"\xF0\x9F\x9A\x80\" 15 medium"},
        IconCase{"AnUnknownSymbolNameIsShownAsTextAtTheChosenSize",
                 [](Bookmark& b) {
                   // A name that is no known symbol is not an error; the text itself is shown. It
                   // keeps the medium weight of the symbol field, while a custom emoji is drawn in
                   // regular weight.
                   b.sfSymbolName = "no.such.symbol";
                   b.menubarIconSize = 22;
                 },
                 std::nullopt, std::nullopt, "text \"no.such.symbol\" 22 medium"},
        IconCase{"AnEmptySymbolFieldIsPassedOver",
                 [](Bookmark& b) {
                   // An empty symbol is passed over, unlike an empty custom emoji, which a row
                   // further down expects to end the search with an empty text and no favicon
                   // request.
                   b.sfSymbolName = "";
                   b.customEmoji = "X";
                 },
                 std::nullopt, std::nullopt, "text \"X\" 15 regular"},
        IconCase{"TheCustomEmojiTakesTheChosenSize",
                 [](Bookmark& b) {
                   b.customEmoji = "\xE2\x98\x85";
                   b.menubarIconSize = 22;
                 },
                 std::nullopt, std::nullopt, "text \"\xE2\x98\x85\" 22 regular"},
        IconCase{"AnEmptyCustomEmojiGivesAnEmptyItemAndNoFavicon",
                 [](Bookmark& b) { b.customEmoji = ""; }, std::nullopt, std::nullopt,
                 "text \"\" 15 regular"},
        IconCase{"OtherwiseTheFavicon", [](Bookmark&) {}, faviconRequest("www.youtube.com"),
                 png(64), "decoded 16x16"},
        IconCase{"TheFaviconTakesTheChosenSize", [](Bookmark& b) { b.menubarIconSize = 22; },
                 faviconRequest("www.youtube.com"), png(64), "decoded 22x22"},
        IconCase{"AFailedFaviconGivesTheFirstLetterAtThirteenBoldWhateverTheSize",
                 [](Bookmark& b) { b.menubarIconSize = 22; }, faviconRequest("www.youtube.com"),
                 FakeHttpClient::failure("offline"), "text \"Y\" 13 bold"},
        IconCase{"AFailedFaviconRequestGivesTheLetterWhateverItsBody", [](Bookmark&) {},
                 faviconRequest("www.youtube.com"),
                 platform::HttpResponse{200, fake::pngBytes(), "connection reset"},
                 "text \"Y\" 13 bold"},
        IconCase{"AFaviconThatIsNoPictureGivesTheLetter", [](Bookmark&) {},
                 faviconRequest("www.youtube.com"), FakeHttpClient::ok("<html/>"),
                 "text \"Y\" 13 bold"},
        IconCase{"AnEmptyTitleGivesAnEmptyLetter", [](Bookmark& b) { b.title = ""; },
                 faviconRequest("www.youtube.com"), FakeHttpClient::failure("offline"),
                 "text \"\" 13 bold"},
        IconCase{"AnAddressWithoutSchemeStillNamesItsHost",
                 [](Bookmark& b) { b.url = "example.org/page"; }, faviconRequest("example.org"),
                 std::nullopt, "nothing"},
        IconCase{"AnAddressWithoutHostAsksWithAnEmptyHost", [](Bookmark& b) { b.url = ""; },
                 faviconRequest(""), std::nullopt, "nothing"},
        IconCase{"AnAddressThatDoesNotParseAsksWithAnEmptyHost",
                 [](Bookmark& b) { b.url = "not a url"; }, faviconRequest(""), std::nullopt,
                 "nothing"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(BookmarkTrayItemsTest, IconDownloadsIntroduceThemselvesAndFaviconsAskPlainly) {
  // The icon bookmark comes first in the list and the requests go out in list order, so request 0
  // is the icon download and request 1 the favicon.
  Bookmark icon = flagged("I", "Icon", "https://i.example/");
  icon.iconURL = "https://icons.example/i.png";
  start({icon, flagged("F", "Favicon", "https://f.example/")});
  ASSERT_EQ(fake.http().requests().size(), 2u);
  const platform::HttpRequest& download = fake.http().requests()[0];
  EXPECT_EQ(download.url, "https://icons.example/i.png");
  // The timeout is part of what the download is expected to ask for, so a changed default in the
  // request type or in the manager shows up here.
  EXPECT_EQ(download.timeoutSeconds, 60);
  using Header = std::pair<std::string, std::string>;
  EXPECT_THAT(download.headers,
              ElementsAre(Header{"User-Agent",
                                 "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) "
                                 "AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 "
                                 "Safari/605.1.15"}));
  const platform::HttpRequest& favicon = fake.http().requests()[1];
  EXPECT_EQ(favicon.url, faviconRequest("f.example"));
  // An icon address may lead to any server and is asked with a browser's user agent, while the
  // favicon request carries no header of its own and keeps the default size limit.
  EXPECT_THAT(favicon.headers, IsEmpty());
  EXPECT_EQ(favicon.maximumBytes, platform::HttpRequest::kDefaultMaximumBytes);
}

// Three answers, one log line. A body that is no picture is still a completed request, and a
// failed favicon has its letter to fall back on, so neither is logged; only the failed request for
// an icon address is.
TEST_F(BookmarkTrayItemsTest, OnlyFailedIconRequestsAreLogged) {
  Bookmark icon = flagged("I", "My Icon", "https://i.example/");
  icon.iconURL = "https://icons.example/i.png";
  start({icon, flagged("F", "Favicon", "https://f.example/")});
  answer("https://icons.example/i.png", FakeHttpClient::ok("garbage"));
  answer(faviconRequest("f.example"), FakeHttpClient::failure("offline"));
  // The title stays the same, but the update alone starts another download. The next change starts
  // one more, so two are pending and answer() completes the newer, the only one whose failure the
  // item still cares about.
  changeAndPost("I", [](Bookmark& b) { b.title = "My Icon"; });
  changeAndPost("I", [](Bookmark& b) { b.menubarIconSize = 16; });
  answer("https://icons.example/i.png", FakeHttpClient::failure("The request timed out."));
  std::vector<std::string> iconLines;
  for (const std::string& line : fake.log().lines()) {
    if (line.find("Icon") != std::string::npos) {
      iconLines.push_back(line);
    }
  }
  EXPECT_THAT(iconLines, ElementsAre("DEBUG: Icon load error for My Icon: The request timed out."));
}

TEST_F(BookmarkTrayItemsTest, APictureAlreadyShownStaysUntilTheNextDownloadReplacesIt) {
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.iconURL = "https://icons.example/a.png";
  start({b});
  answer("https://icons.example/a.png", png(64));
  const std::shared_ptr<platform::Image> first = itemFor("A")->image();
  // Ends the test if nothing was shown. Otherwise the comparisons below could succeed by finding
  // null equal to null.
  ASSERT_TRUE(first);

  changeAndPost("A", [](Bookmark& changed) { changed.title = "Renamed"; });
  // Compares the image objects, not their look. A picture that was cleared and decoded again would
  // read the same in the one-line description.
  EXPECT_EQ(itemFor("A")->image(), first);
  EXPECT_EQ(shown(*itemFor("A")), "decoded 16x16");
  answer("https://icons.example/a.png", FakeHttpClient::failure("offline"));
  EXPECT_EQ(itemFor("A")->image(), first);
  changeAndPost("A", [](Bookmark& changed) { changed.title = "Renamed again"; });
  // A different kind of body makes sure that the new image really comes from this answer. Only now
  // may the old one go.
  answer("https://icons.example/a.png", FakeHttpClient::ok(fake::svgBytes()));
  EXPECT_NE(itemFor("A")->image(), first);
}

// ---- downloads the item no longer wants ----

TEST_F(BookmarkTrayItemsTest, OnlyTheNewestDownloadOfAnItemMayApply) {
  // Both orders of arrival must end with the newer picture. If the older comes last it must not
  // overwrite it, and if it comes first it must not flash up for a moment.
  for (const bool olderFinishesFirst : {true, false}) {
    SCOPED_TRACE(olderFinishesFirst ? "older first" : "newer first");
    // A new platform in each round makes the image and decode counts start from zero. It is
    // declared before the manager that uses it, so the manager is destroyed first.
    fake::FakePlatform fresh;
    Bookmark b = flagged("A", "Alpha", "https://a.example/");
    b.iconURL = "https://icons.example/a.png";
    startStore({b});
    auto manager = BookmarkTrayItems::create(fresh, store(), notifications);
    Bookmark renamed = b;
    renamed.title = "Renamed";
    EXPECT_TRUE(store().updateBookmark(renamed).ok());  // a second download for the same item
    ASSERT_EQ(fresh.http().pendingCount(), 2);
    auto* item = fresh.statusBar().item("wrenlight-A");

    // Told apart by their sizes: the newer one is 40 pixels wide, the older 30.
    if (olderFinishesFirst) {
      // Completing a request takes it off the pending list, so the second one moves up and is
      // index 0 as well by the time of the next call.
      fresh.http().complete(0, FakeHttpClient::ok(fake::pngBytes({30, 30})));
      // Ignoring the older answer means not setting an image at all, not setting it and then
      // replacing it.
      EXPECT_EQ(item->setImageCount(), 0);
      fresh.http().complete(0, FakeHttpClient::ok(fake::pngBytes({40, 40})));
    } else {
      // Index 1 is the later request. Completing it first leaves the older one alone at index 0.
      fresh.http().complete(1, FakeHttpClient::ok(fake::pngBytes({40, 40})));
      fresh.http().complete(0, FakeHttpClient::ok(fake::pngBytes({30, 30})));
    }
    ASSERT_EQ(item->setImageCount(), 1);
    EXPECT_EQ(dynamic_cast<fake::FakeImage&>(*item->image()).bytes(), fake::pngBytes({40, 40}));
    // The late one was not even decoded.
    EXPECT_EQ(fresh.images().decodeCount(), 1);
  }
}

// Each row first wants a download, then gets settings that need none. The rows cover a late
// success and a late failure, because a failed favicon would draw its letter over the new content
// just as a picture would.
TEST_F(BookmarkTrayItemsTest, ALateDownloadDoesNotReplaceWhatNewerSettingsShow) {
  struct Case {
    const char* name;
    // The state at start, which sends the request whose answer comes late.
    std::function<void(Bookmark&)> before;
    std::string request;
    platform::HttpResponse lateAnswer;
    // The settings in force when the answer arrives. The expected look follows from these alone.
    std::function<void(Bookmark&)> after;
    std::string shows;
  };
  const Case cases[] = {
      {"picture then symbol", [](Bookmark& b) { b.iconURL = "https://icons.example/a.png"; },
       "https://icons.example/a.png", png(64),
       [](Bookmark& b) {
         b.iconURL.reset();
         b.sfSymbolName = "star";
       },
       "symbol star 15 medium template"},
      {"failing favicon then emoji", [](Bookmark&) {}, faviconRequest("a.example"),
       FakeHttpClient::failure("offline"), [](Bookmark& b) { b.customEmoji = "E"; },
       "text \"E\" 15 regular"},
      {"favicon then empty emoji", [](Bookmark&) {}, faviconRequest("a.example"), png(64),
       [](Bookmark& b) { b.customEmoji = ""; }, "text \"\" 15 regular"},
  };
  std::vector<Bookmark> bookmarks;
  for (const Case& c : cases) {
    Bookmark b = flagged(c.name, "Alpha", "https://a.example/");
    c.before(b);
    bookmarks.push_back(b);
  }
  start(bookmarks);
  // All settings change before the first answer is given, in a loop of its own, so each answer
  // below finds bookmarks that no longer want a download.
  for (const Case& c : cases) {
    changeAndPost(c.name, c.after);
  }
  for (const Case& c : cases) {
    answer(c.request, c.lateAnswer);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(shown(*itemFor(c.name)), c.shows) << c.name;
  }
}

TEST_F(BookmarkTrayItemsTest, ADownloadForARemovedItemNeverReachesItsSuccessor) {
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.iconURL = "https://icons.example/a.png";
  start({b});
  fake::FakeStatusItem* removed = itemFor("A");
  // Clearing the flag and setting it again gives the same id a new item. Its own download is the
  // second of the two pending, so a check by id alone could not tell the two requests apart.
  changeAndPost("A", [](Bookmark& changed) { changed.isAddedToMenuBar = false; });
  changeAndPost("A", [](Bookmark& changed) { changed.isAddedToMenuBar = true; });
  fake::FakeStatusItem* successor = itemFor("A");
  ASSERT_NE(successor, removed);
  ASSERT_EQ(fake.http().pendingCount(), 2);

  // The first request belongs to the removed item. Its picture must reach neither that item nor
  // the one that took over the id, so both counts stay at zero.
  fake.http().complete(0, png(30));
  EXPECT_EQ(successor->setImageCount(), 0);
  EXPECT_EQ(removed->setImageCount(), 0);
  // The successor's own request has moved up to index 0 and must still work, which shows that
  // ignoring the old answer did not cancel the new one.
  fake.http().complete(0, png(40));
  EXPECT_EQ(successor->setImageCount(), 1);
}

TEST_F(BookmarkTrayItemsTest, DownloadsFinishingAfterTheManagerIsGoneDoNothing) {
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.iconURL = "https://icons.example/a.png";
  start({b, flagged("F", "Favicon", "https://f.example/")});
  // Both requests are still pending when the manager goes, so their handlers run later without it.
  // Failures are used because they would otherwise leave a trace: a log line for the icon and a
  // letter for the favicon.
  manager_.reset();
  fake.http().complete(0, FakeHttpClient::failure("offline"));
  fake.http().complete(0, FakeHttpClient::failure("offline"));
  EXPECT_EQ(shown(*itemFor("A")), "nothing");
  EXPECT_EQ(shown(*itemFor("F")), "nothing");
  EXPECT_FALSE(fake.log().contains("Icon load error"));
}

// ---- the context menu ----

TEST_F(BookmarkTrayItemsTest, TheContextMenuListsTheBookmarksSwitches) {
  // Switches are set both on and off so that a check mark stuck either way is found. Always on Top
  // is cleared explicitly, as a new bookmark has it on.
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.shouldReloadOnOpen = true;
  b.isAlwaysOnTop = false;
  b.openInSystemBrowser = true;
  b.isPinned = true;
  start({b});
  const platform::Menu menu = exportedMenu("A");
  EXPECT_THAT(
      fake::titles(menu),
      ElementsAre("Detach Window", "---", "Reload on Every Open", "Always on Top",
                  "Always Open in Window", "Open in System Browser", "Browser Agent", "Icon Size",
                  "Change Custom Icon...", "---", "Pin to Quick Access", "Remove from Menubar"));
  std::vector<std::string> checked;
  // Goes through the top level only; the two submenus are checked further down. Separators take
  // part in the shortcut check but not in the check for being enabled.
  for (const platform::MenuItem& entry : menu) {
    EXPECT_EQ(entry.keyEquivalent, "") << entry.title;
    if (entry.checked) {
      checked.push_back(entry.title);
    }
    if (!entry.isSeparator()) {
      EXPECT_TRUE(entry.isEffectivelyEnabled()) << entry.title;
    }
  }
  EXPECT_THAT(checked,
              ElementsAre("Reload on Every Open", "Open in System Browser", "Pin to Quick Access"));
  // An entry that opens a submenu must have no action of its own, or choosing it could do
  // something besides opening.
  const platform::MenuItem* agents = fake::findItem(menu, {"Browser Agent"});
  EXPECT_FALSE(agents->action);
  EXPECT_THAT(fake::titles(agents->submenu), ElementsAre("System Default (18.0)", "Safari 17.5",
                                                         "Chrome", "Firefox", "iPad", "iPhone"));
  const platform::MenuItem* sizes = fake::findItem(menu, {"Icon Size"});
  EXPECT_FALSE(sizes->action);
  EXPECT_THAT(fake::titles(sizes->submenu), ElementsAre("Small", "Medium", "Large", "Extra Large"));
}

// Sizes match with a small tolerance: 13.05 counts as Small, while 16 is too far from both 15 and
// 18 and leaves the list unmarked. An absent size marks Medium. For agents, absent marks the
// system default, but an empty text is a value of its own and marks nothing.
TEST_F(BookmarkTrayItemsTest, AgentAndSizeCheckMarksFollowTheBookmark) {
  struct Case {
    std::optional<std::string> agent;
    std::optional<double> size;
    std::vector<std::string> checked;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {"System Default (18.0)", "Medium"}},
      {std::string(kChromeAgent), 22, {"Chrome", "Extra Large"}},
      {std::string(kSafari175Agent), 13.05, {"Safari 17.5", "Small"}},
      {std::string("A custom agent"), 16, {}},
      {std::string(""), 18, {"Large"}},
  };
  std::vector<Bookmark> bookmarks;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Bookmark b = flagged("C" + std::to_string(i), "Case", "https://c.example/");
    b.userAgent = cases[i].agent;
    b.menubarIconSize = cases[i].size;
    bookmarks.push_back(b);
  }
  start(bookmarks);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const platform::Menu menu = exportedMenu("C" + std::to_string(i));
    std::vector<std::string> checked;
    // Both submenus are gathered into one list, agents first, so the expected list of a row has
    // the agent before the size and is empty when neither matches.
    for (const char* submenu : {"Browser Agent", "Icon Size"}) {
      for (const platform::MenuItem& entry : fake::findItem(menu, {submenu})->submenu) {
        if (entry.checked) {
          checked.push_back(entry.title);
        }
      }
    }
    EXPECT_EQ(checked, cases[i].checked) << i;
  }
}

struct ActionCase {
  const char* name;
  // The titles leading to the entry, outermost first, so an entry in a submenu takes two.
  std::vector<std::string> entry;
  // Changes the record before the store starts, for entries whose effect depends on the current
  // value.
  std::function<void(Bookmark&)> stored;
  // What the stored record looks like afterwards, from what it was.
  std::function<void(Bookmark&)> expected;
  // Compared with everything recorded since the start, so an entry that announces twice, or one
  // that should only ask the delegate but also posts, fails its row.
  std::vector<std::string> events;
};

void PrintTo(const ActionCase& c, std::ostream* os) {
  *os << c.name;
}

class TrayItemActionTest : public BookmarkTrayItemsTest,
                           public ::testing::WithParamInterface<ActionCase> {};

// Compares the whole record, not just the field in question. The expected value is a copy of the
// record before the choice with one edit applied, so a side effect on any other field is caught.
TEST_P(TrayItemActionTest, ChangesOneFieldOfTheStoredRecordAndAnnouncesIt) {
  const ActionCase& c = GetParam();
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  // A width and a custom agent are set so that there is something to lose: an entry that rebuilt
  // the record from the fields shown in the menu would drop them.
  b.preferredWidth = 500;
  b.userAgent = "A custom agent";
  c.stored(b);
  // Another bookmark stands in front, so the edited one has index 1 in the file and a change
  // written to the wrong position would show.
  start({bookmark("O", "Other", "https://o.example/"), b});
  Bookmark expected = stored("A");
  c.expected(expected);

  // Through the menu the desktop shows by itself and through the popped-up one alike.
  itemFor("A")->click(MouseButton::Right);
  ASSERT_TRUE(fake::choose(itemFor("A")->poppedUpMenus().at(0), c.entry));
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(stored("A"), expected);
  // The file is read back as well, since the change must be saved by the time the choice returns
  // and not merely held in memory.
  EXPECT_EQ(savedFile().at(1), expected);
  EXPECT_EQ(savedFile().at(0), stored("O"));
}

// Rows with an empty setup start from the defaults, where Always on Top is on, so its first choice
// switches it off. Medium is already marked for a record without a size, yet choosing it still
// stores 15. The system default agent is stored as an absent value, so it removes the custom one.
INSTANTIATE_TEST_SUITE_P(
    Entries, TrayItemActionTest,
    ::testing::Values(ActionCase{"DetachWindowOnlyAsksTheDelegate",
                                 {"Detach Window"},
                                 [](Bookmark&) {},
                                 [](Bookmark&) {},
                                 {"detach A"}},
                      ActionCase{"ReloadOnEveryOpen",
                                 {"Reload on Every Open"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.shouldReloadOnOpen = true; },
                                 {"posted"}},
                      ActionCase{"AlwaysOnTopOff",
                                 {"Always on Top"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.isAlwaysOnTop = false; },
                                 {"posted"}},
                      ActionCase{"AlwaysOnTopBackOn",
                                 {"Always on Top"},
                                 [](Bookmark& b) { b.isAlwaysOnTop = false; },
                                 [](Bookmark& b) { b.isAlwaysOnTop = true; },
                                 {"posted"}},
                      ActionCase{"AlwaysOpenInWindow",
                                 {"Always Open in Window"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.prefersDetached = true; },
                                 {"posted"}},
                      ActionCase{"OpenInSystemBrowserOff",
                                 {"Open in System Browser"},
                                 [](Bookmark& b) { b.openInSystemBrowser = true; },
                                 [](Bookmark& b) { b.openInSystemBrowser = false; },
                                 {"posted"}},
                      ActionCase{"PinToQuickAccess",
                                 {"Pin to Quick Access"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.isPinned = true; },
                                 {"posted"}},
                      ActionCase{"APresetAgentReplacesACustomOne",
                                 {"Browser Agent", "Chrome"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.userAgent = std::string(kChromeAgent); },
                                 {"posted"}},
                      ActionCase{"TheSystemDefaultAgentIsAbsent",
                                 {"Browser Agent", "System Default (18.0)"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.userAgent.reset(); },
                                 {"posted"}},
                      ActionCase{"MediumStoresFifteen",
                                 {"Icon Size", "Medium"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.menubarIconSize = 15; },
                                 {"posted"}},
                      ActionCase{"ExtraLargeStoresTwentyTwo",
                                 {"Icon Size", "Extra Large"},
                                 [](Bookmark& b) { b.menubarIconSize = 16; },
                                 [](Bookmark& b) { b.menubarIconSize = 22; },
                                 {"posted"}},
                      ActionCase{"RemoveFromMenubarKeepsTheBookmark",
                                 {"Remove from Menubar"},
                                 [](Bookmark&) {},
                                 [](Bookmark& b) { b.isAddedToMenuBar = false; },
                                 {"posted"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(BookmarkTrayItemsTest, TheAnnouncementRedrawsTheItem) {
  // Both icons come from favicons, so a redraw is visible as a new request for each.
  start({flagged("A", "Alpha", "https://a.example/"), flagged("B", "Beta", "https://b.example/")});
  fake::FakeStatusItem* b = itemFor("B");
  // The choice stores 22 and the announcement redraws the items, which sends a second request for
  // A. answer() completes that newer one, and the first, sent for the old size, stays pending.
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Icon Size", "Extra Large"}));
  // Every item downloads its favicon again; A's now at the new size.
  answer(faviconRequest("a.example"), png(64));
  EXPECT_EQ(shown(*itemFor("A")), "decoded 22x22");
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Remove from Menubar"}));
  // The lookup gives null once the item is gone. The bookmark itself stays in the store with its
  // flag cleared, as the last two checks show.
  EXPECT_EQ(itemFor("A"), nullptr);
  EXPECT_EQ(itemFor("B"), b);
  EXPECT_FALSE(stored("A").isAddedToMenuBar);
  EXPECT_EQ(store().bookmarks().size(), 2u);
}

TEST_F(BookmarkTrayItemsTest, TheExportedMenuShowsTheBookmarkAsStoredWhenAsked) {
  start({flagged("A", "Alpha", "https://a.example/")});
  // The entry is looked up without a null check, so a renamed title would end the program here and
  // not just fail the comparison.
  EXPECT_FALSE(fake::findItem(exportedMenu("A"), {"Reload on Every Open"})->checked);
  Bookmark changed = stored("A");
  changed.shouldReloadOnOpen = true;
  EXPECT_TRUE(
      store().updateBookmark(changed).ok());  // the bookmark list's switch announces nothing
  // The menu is requested a second time, and its check mark must come from the record as it is
  // now, not from a menu put together when the item was made.
  EXPECT_TRUE(fake::findItem(exportedMenu("A"), {"Reload on Every Open"})->checked);
}

// A menu can stay open while the record changes. Its entries must therefore edit the record as
// stored at the moment of the choice; saving a copy taken along with the menu would undo the
// width, the height and the switch set here.
TEST_F(BookmarkTrayItemsTest, AnEntryOfAnOlderMenuKeepsWhatChangedSince) {
  start({flagged("A", "Alpha", "https://a.example/")});
  const platform::Menu older = exportedMenu("A");
  // Changes made elsewhere since the menu was exported: a dragged size, a switch of the
  // bookmark list.
  Bookmark changed = stored("A");
  changed.preferredWidth = 820;
  changed.preferredHeight = 640;
  changed.prefersDetached = true;
  EXPECT_TRUE(store().updateBookmark(changed).ok());

  // The expected record is the changed one plus this single switch, so the comparison fails if any
  // of the three newer values was put back.
  ASSERT_TRUE(fake::choose(older, {"Reload on Every Open"}));
  Bookmark expected = changed;
  expected.shouldReloadOnOpen = true;
  EXPECT_EQ(stored("A"), expected);
  // A switch goes the way its check mark showed, even when the record has it the other way.
  ASSERT_TRUE(fake::choose(older, {"Always Open in Window"}));
  // The older menu showed this switch as off, so choosing it means on. The record is already on by
  // now, and simply reversing the stored value would turn it off against what the user saw.
  EXPECT_TRUE(stored("A").prefersDetached);
}

TEST_F(BookmarkTrayItemsTest, EntriesOfADeletedBookmarkChangeNothing) {
  start({flagged("A", "Alpha", "https://a.example/"), bookmark("B", "Beta", "https://b.example/")});
  const platform::Menu menu = exportedMenu("A");
  EXPECT_TRUE(store().deleteBookmark("A").ok());
  // Read after the deletion, so it is the state that the two choices below have to leave alone. A
  // choice that saved the old record would bring the bookmark back.
  const std::vector<Bookmark> before = savedFile();
  ASSERT_TRUE(fake::choose(menu, {"Pin to Quick Access"}));
  ASSERT_TRUE(fake::choose(menu, {"Always on Top"}));
  EXPECT_EQ(savedFile(), before);
  EXPECT_EQ(store().bookmarks().size(), 1u);
  EXPECT_THAT(events, ElementsAre("posted"));  // the deletion
}

TEST_F(BookmarkTrayItemsTest, WithoutDelegateDetachDoesNothingAndAlwaysOnTopStillSaves) {
  // Detaching needs someone to open the window, so without a delegate it must end quietly. The
  // switches need only the store, so the same menu still saves and announces.
  start({flagged("A", "Alpha", "https://a.example/")}, /*withDelegate=*/false);
  const platform::Menu menu = exportedMenu("A");
  ASSERT_TRUE(fake::choose(menu, {"Detach Window"}));
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(fake::choose(menu, {"Always on Top"}));
  EXPECT_FALSE(stored("A").isAlwaysOnTop);
  EXPECT_THAT(events, ElementsAre("posted"));
}

// ---- the Change Custom Icon dialog ----

TEST_F(BookmarkTrayItemsTest, TheDialogShowsTheIconFieldsOfTheBookmark) {
  // A symbol and an address are both set, though only the address would be drawn, because the
  // dialog has to show each field as stored.
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.sfSymbolName = "star";
  b.iconURL = "https://icons.example/a.png";
  start({b});
  // Read before the dialog opens, since starting the program may already have activated it. The
  // dialog must add exactly one activation.
  const int activations = fake.application().activationCount();
  // The answer has to be in place before the entry is chosen, because the dialog opens and is
  // answered within that call.
  fake.dialogs().answerNextAlertWith("Cancel");
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));

  EXPECT_EQ(fake.application().activationCount(), activations + 1);
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const fake::FakeDialogs::ShownAlert& shownAlert = fake.dialogs().alerts()[0];
  EXPECT_EQ(shownAlert.kind, fake::FakeDialogs::Kind::Modal);
  EXPECT_EQ(shownAlert.alert.message, "Change Custom Icon");
  EXPECT_EQ(shownAlert.alert.informativeText, "Enter an Emoji, SF Symbol name, or an Icon URL:");
  EXPECT_THAT(shownAlert.alert.buttons, ElementsAre("Save", "Cancel"));

  // The alert carries its content as a general view. Casting to the fake type gives access to the
  // layout values and also proves that the content is a vertical stack and nothing else.
  auto* stack = dynamic_cast<fake::FakeStack*>(shownAlert.alert.accessoryView.get());
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->orientation(), platform::Orientation::Vertical);
  // The width of 300 less the insets of 5 on either side leaves the 290 expected for each control
  // below.
  EXPECT_EQ(stack->frameSize(), (platform::Size{300, 160}));
  EXPECT_EQ(stack->spacing(), 8);
  EXPECT_EQ(stack->alignment(), platform::Alignment::Leading);
  EXPECT_EQ(stack->insets(), (platform::Insets{5, 5, 5, 5}));
  const std::vector<std::shared_ptr<platform::View>> children = stack->arrangedViews();
  ASSERT_EQ(children.size(), 6u);
  const char* labels[] = {"Emoji or SF Symbol (e.g. \xF0\x9F\x9A\x80, safari):",
                          "OR Icon URL (PNG/SVG):", "Icon Size:"};
  // The views alternate between label and control, so pair i sits at 2i and 2i + 1: the address
  // label is number 2 and its field number 3.
  for (int i = 0; i < 3; ++i) {
    auto* label = dynamic_cast<fake::FakeLabel*>(children[2 * i].get());
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->text(), labels[i]);
    EXPECT_EQ(label->font(), (platform::Font{11, platform::FontWeight::Medium}));
    auto* control = fake::FakeView::from(children[2 * i + 1]);
    EXPECT_EQ(control->fixedWidth(), 290) << i;
    EXPECT_EQ(control->fixedHeight(), 24) << i;
    // Each label names the control under it, for a screen reader too.
    EXPECT_EQ(label->labelFor(), children[2 * i + 1]) << i;
    EXPECT_EQ(control->accessibleName(), labels[i]);
  }
  auto* iconText = dynamic_cast<fake::FakeTextField*>(children[1].get());
  ASSERT_NE(iconText, nullptr);
  EXPECT_EQ(iconText->text(), "star");
  EXPECT_EQ(iconText->placeholder(), "Leave empty to use URL or Favicon");
  auto* address = dynamic_cast<fake::FakeTextField*>(children[3].get());
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->text(), "https://icons.example/a.png");
  EXPECT_TRUE(address->placeholder().ends_with(".svg")) << address->placeholder();
  auto* sizes = dynamic_cast<fake::FakePopUpButton*>(children[5].get());
  ASSERT_NE(sizes, nullptr);
  // The titles carry the size in brackets, unlike the entries of the Icon Size submenu. Other
  // tests choose by these exact texts.
  EXPECT_THAT(sizes->items(),
              ElementsAre("Small (13)", "Medium (15)", "Large (18)", "Extra Large (22)"));

  // "Cancel" stores nothing and announces nothing.
  EXPECT_EQ(stored("A"), b);
  EXPECT_TRUE(events.empty());
}

// A list must have something selected, unlike the submenu's check marks, so a size that matches
// none falls to the first entry: 16 gives Small. An absent size gives Medium, and 18.05 is near
// enough to count as Large.
TEST_F(BookmarkTrayItemsTest, TheDialogPreselectsTheFirstMatchingSizeElseSmall) {
  const std::pair<std::optional<double>, const char*> cases[] = {
      {std::nullopt, "Medium (15)"},
      {22, "Extra Large (22)"},
      {18.05, "Large (18)"},
      {16, "Small (13)"},
      {13, "Small (13)"},
  };
  std::vector<Bookmark> bookmarks;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Bookmark b = flagged("S" + std::to_string(i), "Size", "https://s.example/");
    b.menubarIconSize = cases[i].first;
    bookmarks.push_back(b);
  }
  start(bookmarks);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Stays empty if the dialog never opens, so the comparison below fails then and cannot repeat
    // the result of the row before.
    std::optional<std::string> preselected;
    // The callback runs while the alert is up and before "Cancel" is given, which is the moment
    // when the preselected entry can be read. It finishes within the choice below, so the
    // reference to the loop's variable stays valid.
    fake.dialogs().answerNextAlertWith("Cancel", [&](const platform::Alert& alert) {
      preselected =
          fake::findView<fake::FakePopUpButton>(alert.accessoryView.get())->selectedTitle();
    });
    ASSERT_TRUE(fake::choose(exportedMenu("S" + std::to_string(i)), {"Change Custom Icon..."}));
    EXPECT_EQ(preselected, cases[i].second) << i;
  }
}

struct DialogCase {
  const char* name;
  std::function<void(Bookmark&)> stored;
  // Replaces what the field holds, so an empty text clears it. Spaces and line breaks around the
  // text are included in some rows to check the trimming.
  std::string iconText;
  std::string iconAddress;
  // The size the user picks; none: the one preselected stays.
  std::optional<std::string> size;
  std::function<void(Bookmark&)> expected;
  // The look right after saving, with no request answered. A row whose new icon has to be
  // downloaded therefore expects "nothing".
  std::string shows;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.name;
}

class TrayItemDialogTest : public BookmarkTrayItemsTest,
                           public ::testing::WithParamInterface<DialogCase> {};

// The expected record is the original with the row's edits, so it also checks that the dialog
// leaves the other fields alone, such as a custom emoji it did not show.
TEST_P(TrayItemDialogTest, SaveStoresTheTrimmedFieldsAndTheSize) {
  const DialogCase& c = GetParam();
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  c.stored(b);
  start({b});
  Bookmark expected = b;
  c.expected(expected);

  fake.dialogs().answerNextAlertWith("Save", [&](const platform::Alert& alert) {
    // The first field is found by its placeholder and the second by position. The count in between
    // makes sure there are two before the second is used.
    fake::findView<fake::FakeTextField>(alert.accessoryView.get(),
                                        fake::withPlaceholder("Leave empty to use URL or Favicon"))
        ->typeText(c.iconText);
    std::vector<fake::FakeTextField*> fields =
        fake::findViews<fake::FakeTextField>(alert.accessoryView.get());
    ASSERT_EQ(fields.size(), 2u);
    fields[1]->typeText(c.iconAddress);
    // Left alone, the list keeps its preselected entry, and saving stores that entry's size along
    // with the text.
    if (c.size) {
      ASSERT_TRUE(
          fake::findView<fake::FakePopUpButton>(alert.accessoryView.get())->choose(*c.size));
    }
  });
  events.clear();
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  EXPECT_EQ(stored("A"), expected);
  EXPECT_EQ(savedFile().at(0), expected);
  EXPECT_THAT(events, ElementsAre("posted"));
  // The item is read without any further step, so the save must have announced the change and
  // redrawn the item before the choice returned.
  EXPECT_EQ(shown(*itemFor("A")), c.shows);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, TrayItemDialogTest,
    ::testing::Values(DialogCase{"AnEmojiWithSpacesAroundIsStoredAlone", [](Bookmark&) {},
                                 "  \xF0\x9F\x9A\x80 \n", "", std::nullopt,
                                 [](Bookmark& b) {
                                   // The emoji goes into the symbol field, so it is drawn in
                                   // medium weight. The record had no size, but the preselected
                                   // Medium is saved with it as 15.
                                   b.sfSymbolName = "\xF0\x9F\x9A\x80";
                                   b.menubarIconSize = 15;
                                 },
                                 "text \"\xF0\x9F\x9A\x80\" 15 medium"},
                      DialogCase{"ASizeOutsideTheListIsSavedAsSmall",
                                 [](Bookmark& b) {
                                   // The list cannot show 16 and falls to Small, so saving any
                                   // change turns 16 into 13, even though the user never touched
                                   // the size.
                                   b.menubarIconSize = 16;
                                   b.sfSymbolName = "star";
                                 },
                                 // An edit that trims back to the stored text, so that
                                 // the dialog is saved with a change.
                                 "star ", "", std::nullopt,
                                 [](Bookmark& b) { b.menubarIconSize = 13; },
                                 "symbol star 13 medium template"},
                      DialogCase{"ClearedFieldsFallBackToTheCustomEmoji",
                                 [](Bookmark& b) {
                                   b.sfSymbolName = "star";
                                   b.iconURL = "https://icons.example/a.png";
                                   b.customEmoji = "\xE2\x98\x85";
                                 },
                                 " ", "\t\n", std::nullopt,
                                 [](Bookmark& b) {
                                   // Fields holding nothing but white space become absent, not
                                   // empty. The custom emoji was hidden behind the symbol, so the
                                   // dialog did not show it; it survives and is drawn next.
                                   b.sfSymbolName.reset();
                                   b.iconURL.reset();
                                   b.menubarIconSize = 15;
                                 },
                                 "text \"\xE2\x98\x85\" 15 regular"},
                      DialogCase{"ClearedFieldsWithoutEmojiFallBackToTheFavicon",
                                 [](Bookmark& b) { b.iconURL = "https://icons.example/a.png"; }, "",
                                 "", "Large (18)",
                                 [](Bookmark& b) {
                                   // With no symbol, address or emoji left, the favicon rule
                                   // applies. Its request is pending, so nothing is shown yet.
                                   b.iconURL.reset();
                                   b.menubarIconSize = 18;
                                 },
                                 "nothing"},
                      DialogCase{"TheAddressIsTrimmedAndWinsOverTheText", [](Bookmark&) {}, "star",
                                 " https://icons.example/new.svg\n", "Extra Large (22)",
                                 [](Bookmark& b) {
                                   // Both values are stored, and the order of the icon rules picks
                                   // the address. The star stays in the record and would appear
                                   // again once the address is cleared.
                                   b.sfSymbolName = "star";
                                   b.iconURL = "https://icons.example/new.svg";
                                   b.menubarIconSize = 22;
                                 },
                                 "nothing"},
                      DialogCase{"AnAddressThatDoesNotParseIsStoredUnchecked", [](Bookmark&) {},
                                 "star", "not an address", std::nullopt,
                                 [](Bookmark& b) {
                                   // The dialog does not judge the address. It is stored as typed,
                                   // and drawing later passes over it because it does not parse,
                                   // which leaves the star.
                                   b.sfSymbolName = "star";
                                   b.iconURL = "not an address";
                                   b.menubarIconSize = 15;
                                 },
                                 "symbol star 15 medium template"}),
    [](const auto& param) { return std::string(param.param.name); });

// The dialog may be up for long, so on closing it has to read the record again and set only its
// own fields. Writing back the record it was opened with would lose the width stored meanwhile.
TEST_F(BookmarkTrayItemsTest, TheDialogSavesIntoTheRecordAsStoredWhenItCloses) {
  start({flagged("A", "Alpha", "https://a.example/")});
  fake.dialogs().answerNextAlertWith("Save", [&](const platform::Alert& alert) {
    fake::findViews<fake::FakeTextField>(alert.accessoryView.get())[0]->typeText("star");
    // The size of a dragged view is saved while the dialog is up.
    Bookmark resized = stored("A");
    resized.preferredWidth = 820;
    EXPECT_TRUE(store().updateBookmark(resized).ok());
  });
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  EXPECT_EQ(stored("A").sfSymbolName, "star");
  EXPECT_EQ(stored("A").preferredWidth, 820);
}

class LongTitleToolTipTest : public BookmarkTrayItemsTest,
                             public ::testing::WithParamInterface<testing::LongTitleCase> {};

// The cases come from a shared table holding a title and its cut form, so the tooltip is held to
// the same cut as the other places that use the table.
TEST_P(LongTitleToolTipTest, TheItemsToolTipIsTheCutTitle) {
  start({flagged("A", GetParam().title, "https://a.example/")});
  fake::FakeStatusItem* item = itemFor("A");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->toolTip(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongTitleToolTipTest,
                         ::testing::ValuesIn(testing::longTitleCases()),
                         testing::LongTitleCaseName{});

TEST_F(BookmarkTrayItemsTest, SavingAnUnchangedDialogStoresNothing) {
  start({flagged("A", "Alpha", "https://a.example/")});
  // The starting point has to be a record without a size. The list then shows Medium, which is
  // exactly the value that must not slip into the record.
  ASSERT_EQ(stored("A").menubarIconSize, std::nullopt);
  const std::vector<Bookmark> before = savedFile();
  events.clear();
  // "Save" is pressed with no edit at all. The dialog has to notice that nothing differs from what
  // it showed, and neither write the file nor announce a change.
  fake.dialogs().answerNextAlertWith("Save");
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  // Not even the size the list showed for a record without one.
  EXPECT_EQ(stored("A").menubarIconSize, std::nullopt);
  EXPECT_EQ(savedFile(), before);
  EXPECT_TRUE(events.empty());
}

struct EmojiCase {
  const char* name;
  // What the user types into the icon text field; none: the field is left alone.
  std::optional<std::string> typed;
  // The values expected after saving. The two fields are given separately because the icon text
  // field can stand for either one, and the rows differ in which of them ends up set.
  std::optional<std::string> customEmoji;
  std::optional<std::string> sfSymbolName;
};

void PrintTo(const EmojiCase& c, std::ostream* os) {
  *os << c.name;
}

class TrayItemEmojiTest : public BookmarkTrayItemsTest,
                          public ::testing::WithParamInterface<EmojiCase> {};

// With no symbol stored, the icon text field shows the custom emoji instead. Left alone, the emoji
// must stay in its own field and not move to the symbol field. Clearing the text removes it, and
// typing "star" removes it and stores the symbol.
TEST_P(TrayItemEmojiTest, TheIconTextFieldShowsTheEmojiAndSavesItBack) {
  const EmojiCase& c = GetParam();
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.customEmoji = "\xF0\x9F\x90\xA6";  // 🐦
  start({b});
  // Filled inside the callback and checked after the dialog has closed, so a dialog that never
  // opened leaves it empty and fails the comparison.
  std::string shownText;
  fake.dialogs().answerNextAlertWith("Save", [&](const platform::Alert& alert) {
    auto* field = fake::findView<fake::FakeTextField>(
        alert.accessoryView.get(), fake::withPlaceholder("Leave empty to use URL or Favicon"));
    shownText = field->text();
    if (c.typed) {
      field->typeText(*c.typed);
    } else {
      // Something else changes, so that the dialog is saved with a change.
      ASSERT_TRUE(
          fake::findView<fake::FakePopUpButton>(alert.accessoryView.get())->choose("Large (18)"));
    }
  });
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  EXPECT_EQ(shownText, "\xF0\x9F\x90\xA6");
  EXPECT_EQ(stored("A").customEmoji, c.customEmoji);
  EXPECT_EQ(stored("A").sfSymbolName, c.sfSymbolName);
  // The record is checked field by field above; this adds that the file holds the same record.
  EXPECT_EQ(savedFile().at(0), stored("A"));
}

INSTANTIATE_TEST_SUITE_P(
    Emoji, TrayItemEmojiTest,
    ::testing::Values(EmojiCase{"LeftAloneItStays", std::nullopt, "\xF0\x9F\x90\xA6", std::nullopt},
                      EmojiCase{"ClearedItGoes", " ", std::nullopt, std::nullopt},
                      // What the user types takes the emoji's place as the icon text.
                      EmojiCase{"ReplacedItGivesWayToTheTypedIconText", "star", std::nullopt,
                                "star"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(BookmarkTrayItemsTest, TheDialogKeepsIconValuesTooLongForTheirFieldsUnlessEdited) {
  // Both values are far longer than the fields accept, so the dialog cannot show them whole.
  // Saving what the fields hold would cut or lose them.
  const std::string longText(70000, 'x');
  const std::string longAddress = "data:image/png;base64," + std::string(70000, 'A');
  Bookmark b = flagged("A", "Alpha", "https://a.example/");
  b.sfSymbolName = longText;
  b.iconURL = longAddress;
  start({b});
  std::vector<std::string> notes;
  fake.dialogs().answerNextAlertWith("Save", [&](const platform::Alert& alert) {
    // The notes are found by the end of their text and gathered in view order, so the one for the
    // icon text comes before the one for the address.
    for (auto* label : fake::findViews<fake::FakeLabel>(alert.accessoryView.get())) {
      if (label->text().ends_with("is too long to edit here; it is kept as it is")) {
        notes.push_back(label->text());
      }
    }
    ASSERT_TRUE(
        fake::findView<fake::FakePopUpButton>(alert.accessoryView.get())->choose("Large (18)"));
  });
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  EXPECT_THAT(notes, ElementsAre("This icon text is too long to edit here; it is kept as it is",
                                 "This address is too long to edit here; it is kept as it is"));
  // A change of size alone saves the record, and both long values must come through whole, not
  // shortened and not cleared.
  EXPECT_EQ(stored("A").sfSymbolName, longText);
  EXPECT_EQ(stored("A").iconURL, longAddress);
  EXPECT_EQ(stored("A").menubarIconSize, 18);

  // In the second round the first field is edited, which replaces its long value. The address
  // field is untouched, so its value must still be kept: each field decides for itself.
  fake.dialogs().answerNextAlertWith("Save", [&](const platform::Alert& alert) {
    fake::findViews<fake::FakeTextField>(alert.accessoryView.get())[0]->typeText("star");
  });
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  EXPECT_EQ(stored("A").sfSymbolName, "star");
  EXPECT_EQ(stored("A").iconURL, longAddress);
  EXPECT_EQ(savedFile().at(0), stored("A"));
}

TEST_F(BookmarkTrayItemsTest, ChoosingChangeCustomIconAgainWhileItsDialogIsUpOpensNoSecond) {
  start({flagged("A", "Alpha", "https://a.example/"), flagged("B", "Beta", "https://b.example/")});
  // One exported menu is used for all of A's choices, as the desktop can leave it open while the
  // dialog is up.
  const platform::Menu menu = exportedMenu("A");
  // Makes the next alert stay open instead of being answered at once, so the test can act while
  // the dialog is up and complete it later.
  fake.dialogs().holdNextSheetOrPanel();
  ASSERT_TRUE(fake::choose(menu, {"Change Custom Icon..."}));
  ASSERT_EQ(fake.dialogs().heldCount(), 1);
  // The menu is still there while the dialog is up.
  ASSERT_TRUE(fake::choose(menu, {"Change Custom Icon..."}));
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
  const platform::Alert& shown = fake.dialogs().alerts().at(0).alert;
  // Typed after the second choice, into the dialog that was opened first. The star being stored
  // below shows that this choice neither replaced nor reset it.
  fake::findViews<fake::FakeTextField>(shown.accessoryView.get())[0]->typeText("star");
  fake.dialogs().completeHeldSheet(fake::buttonResponse(0));  // "Save"
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
  EXPECT_EQ(stored("A").sfSymbolName, "star");

  // Once it has closed, the next choice opens one again; another bookmark's opens meanwhile.
  fake.dialogs().holdNextSheetOrPanel();
  ASSERT_TRUE(fake::choose(menu, {"Change Custom Icon..."}));
  fake.dialogs().answerNextAlertWith("Cancel");
  ASSERT_TRUE(fake::choose(exportedMenu("B"), {"Change Custom Icon..."}));
  fake.dialogs().completeHeldSheet(fake::buttonResponse(1));  // "Cancel"
  // Three alerts in all: A's first, A's second and B's. No unused answer is left, so B's dialog
  // really did open and take the "Cancel" meant for it.
  EXPECT_EQ(fake.dialogs().alerts().size(), 3u);
  EXPECT_EQ(fake.dialogs().unusedAnswerCount(), 0);
  EXPECT_EQ(fake.dialogs().heldCount(), 0);
}

TEST_F(BookmarkTrayItemsTest, QuittingWhileTheDialogIsUpLeavesItUnansweredAndStoresNothing) {
  start({flagged("A", "Alpha", "https://a.example/")});
  // Taken before the dialog opens and compared after the quit, so that the typed text would be
  // found if quitting counted as saving.
  const std::vector<Bookmark> before = savedFile();
  events.clear();
  // The user types, then quits from the tray menu, and "Save" is never reached.
  fake.dialogs().holdNextSheetOrPanel();
  ASSERT_TRUE(fake::choose(exportedMenu("A"), {"Change Custom Icon..."}));
  ASSERT_EQ(fake.dialogs().heldCount(), 1);
  const platform::Alert& shown = fake.dialogs().alerts().at(0).alert;
  // The dialog now holds a real change. Without it, an unchanged dialog would store nothing anyway
  // and the test would prove little.
  fake::findViews<fake::FakeTextField>(shown.accessoryView.get())[0]->typeText("star");
  // Quitting while the alert is held must not complete it: the response stays empty, which is
  // different from "Cancel", and the record, the file and the event list are as before.
  fake.application().terminate();
  EXPECT_TRUE(fake.application().terminated());
  EXPECT_EQ(fake.dialogs().alerts().at(0).response, std::nullopt);  // never answered
  EXPECT_EQ(stored("A").sfSymbolName, std::nullopt);
  EXPECT_EQ(savedFile(), before);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace wrenlight
