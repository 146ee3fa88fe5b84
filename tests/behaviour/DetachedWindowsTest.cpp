/*
 * Exercises StatusBarController directly, over a store and the fake platform, without an
 * application delegate. The tests open bookmarks in the popover or in detached windows, then check
 * that each page keeps one view controller that moves between the two places, and when its load is
 * stopped or left alone. Size reports go from a view to the controller, which resizes the popover
 * at once but saves to the store only after a pause of half a second. Time moves only through
 * advance() on the fake application, so tests must step past that pause to see a save.
 * Parameterised suites cover ways of opening, odd stored sizes and long titles.
 */
#include <gmock/gmock.h>

#include "tests/behaviour/ControllerTest.h"
#include "tests/behaviour/LongTitles.h"
#include "tests/fake/ViewSearch.h"
#include "tray/StatusBarController.h"

namespace wrenlight {
namespace {

using fake::FakeWebView;
using fake::FakeWindow;

// Detached windows, the debounced size save and the about window of the status bar
// controller.
class DetachedWindowsTest : public testing::ControllerTest {
 protected:
  // The store is started first because the controller is created over it; the fixture keeps the
  // controller alive for the whole test.
  StatusBarController& start(const std::vector<Bookmark>& bookmarks) {
    startStore(bookmarks);
    controller_ = StatusBarController::create(fake, store(), notifications);
    return *controller_;
  }
  // Gives the fake behind a page, whose counters of loads, stops and pauses tell what the
  // controller did to it. The cast throws for another kind of web view.
  static FakeWebView& web(const std::shared_ptr<BrowserViewController>& view) {
    return dynamic_cast<FakeWebView&>(*view->webView());
  }
  // Closed windows stay in windows(), so this also checks that no window was opened and closed
  // earlier in the test. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  FakeWindow& onlyWindow() {
    EXPECT_EQ(fake.windows().size(), 1u);
    return *fake.windows().back();
  }

  // Destroyed before the store, the notification center and the fake platform, which belong to the
  // base class.
  std::shared_ptr<StatusBarController> controller_;
};

TEST_F(DetachedWindowsTest, DetachingOpensOneWindowAtTheBookmarksLevel) {
  Bookmark b = bookmark("D", "Detached", "https://d.example/");
  start({b});
  // A panel along the top and a dock on the left: the window keeps 100 points from both.
  fake.application().setWorkArea({{48, 32}, {1872, 1048}});
  controller_->openDetachedWindow(b);
  // The second call must find the first window; the single window and single load below depend on
  // it.
  controller_->openDetachedWindow(b);

  FakeWindow& window = onlyWindow();
  EXPECT_EQ(window.title(), "Detached");
  EXPECT_EQ(window.level(), platform::WindowLevel::Floating);
  // The origin is the work area's corner plus the margin, 48 + 100 and 32 + 100; 600 x 700 is the
  // size used when the bookmark has none of its own.
  EXPECT_EQ(window.initialContentRect(), (platform::Rect{{148, 132}, {600, 700}}));
  EXPECT_TRUE(window.style().resizable && window.style().closable);
  EXPECT_TRUE(window.isVisible());
  auto view = controller_->browserViewControllers().at("D");
  EXPECT_EQ(window.content(), view->view());
  EXPECT_EQ(web(view).loads().size(), 1u);
  // The two calls together activate the application once.
  EXPECT_EQ(fake.application().activationCount(), 1);

  // Whoever changes the flag, the open window follows the store.
  b.isAlwaysOnTop = false;
  // Only the store is told; the controller is not called, so the new level has to reach the window
  // through the store's change.
  EXPECT_TRUE(store().updateBookmark(b).ok());
  EXPECT_EQ(window.level(), platform::WindowLevel::Normal);
}

TEST_F(DetachedWindowsTest, DetachingThePopoversPageClosesThePopover) {
  Bookmark b = bookmark("D", "Detached", "https://d.example/");
  start({b});
  controller_->openBookmarkInPopover(b);
  ASSERT_TRUE(controller_->popover().isShown());
  controller_->openDetachedWindow(b);
  EXPECT_FALSE(controller_->popover().isShown());
  // The window takes over the very view the popover was showing, instead of a second copy of the
  // page.
  EXPECT_EQ(onlyWindow().content(), controller_->browserViewControllers().at("D")->view());
}

TEST_F(DetachedWindowsTest, ClosingSilencesThePageAndAMenubarClickThenOpensANewWindow) {
  Bookmark b = bookmark("D", "Detached", "https://d.example/");
  // With this flag a click on the tray icon opens a window where it would otherwise show the
  // popover.
  b.prefersDetached = true;
  start({b});
  auto item = fake.statusBar().makeStatusItem("wrenlight-D");
  controller_->openBookmarkFromMenubar(b, *item);
  auto view = controller_->browserViewControllers().at("D");
  // Ends the first load, so that closing the window acts on a finished page.
  web(view).completeLastLoad();

  // While it is open a click brings it forward.
  controller_->openBookmarkFromMenubar(b, *item);
  // One ordering to the front came from opening the window and one from this second click.
  EXPECT_EQ(onlyWindow().orderFrontCount(), 2);
  EXPECT_FALSE(controller_->popover().isShown());

  ASSERT_TRUE(onlyWindow().userCloses());
  EXPECT_EQ(web(view).stopCount(), 1);
  EXPECT_EQ(web(view).pauseCount(), 1);
  // The closed window has to leave this map, or the next click would bring forward a window that
  // is gone instead of opening one.
  EXPECT_TRUE(controller_->detachedWindows().empty());
  EXPECT_TRUE(fake.log().contains("DEBUG: Detached window closed and silenced for Detached"));

  controller_->openBookmarkFromMenubar(b, *item);
  // The closed window is still counted: one closed and one newly opened make two.
  EXPECT_EQ(fake.windows().size(), 2u);
  EXPECT_EQ(web(view).loads().size(), 1u);  // the page is still there
}

// The ways a bookmark is opened besides its detached window; each finds the window open.
struct OpeningCase {
  const char* name;
  // Receives the bookmark and a tray item; the ways that need no item ignore it.
  std::function<void(StatusBarController&, const Bookmark&, platform::StatusItem&)> open;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case runs the same body with another way of opening, so the rule that an open window wins
// is checked for all of them alike.
class DetachedWindowOpeningTest : public DetachedWindowsTest,
                                  public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(DetachedWindowOpeningTest, AnOpenDetachedWindowIsBroughtForwardAndKeepsThePage) {
  Bookmark b = bookmark("D", "Detached", "https://d.example/");
  b.isPinned = true;
  b.isAddedToMenuBar = true;
  // Asks for a reload on opening, so a way that treated the click as a fresh opening would show up
  // as a second load below.
  b.shouldReloadOnOpen = true;
  start({b});
  auto item = fake.statusBar().makeStatusItem("wrenlight-D");
  controller_->openDetachedWindow(b);
  auto view = controller_->browserViewControllers().at("D");
  web(view).completeLastLoad();
  // Opening the window may already have activated the application, so the check counts on from
  // here.
  const int activations = fake.application().activationCount();

  GetParam().open(*controller_, b, *item);

  // A bookmark shows in one place at a time: the view stays in its window, and the popover
  // shows nothing, not even an empty slot where the page was.
  FakeWindow& window = onlyWindow();
  EXPECT_EQ(window.orderFrontCount(), 2);
  EXPECT_EQ(window.content(), view->view());
  EXPECT_FALSE(controller_->popover().isShown());
  // Checked besides isShown(), because a closed popover could still hold the view that belongs to
  // the window.
  EXPECT_EQ(controller_->popover().content(), nullptr);
  EXPECT_EQ(fake.application().activationCount(), activations + 1);
  EXPECT_EQ(web(view).loads().size(), 1u);  // not reloaded either
  EXPECT_EQ(web(view).stopCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DetachedWindowOpeningTest,
    ::testing::Values(OpeningCase{"ThePinnedEntryOfTheTrayMenu",
                                  [](StatusBarController& c, const Bookmark& b,
                                     platform::StatusItem&) { c.pinnedBookmarkClicked(b); }},
                      OpeningCase{
                          "TheBookmarksOwnTrayIcon",
                          [](StatusBarController& c, const Bookmark& b,
                             platform::StatusItem& item) { c.openBookmarkFromMenubar(b, item); }},
                      OpeningCase{"ADoubleClickInTheBookmarksList",
                                  [](StatusBarController& c, const Bookmark& b,
                                     platform::StatusItem&) { c.openBookmarkInPopover(b); }}),
    [](const ::testing::TestParamInfo<OpeningCase>& shown) { return shown.param.name; });

// Moving a page closes the popover, and closing the popover normally silences its page. The test
// holds the two apart: a move must leave the load alone, while an ordinary close must stop it.
TEST_F(DetachedWindowsTest, DetachingThePopoversPageLetsItsLoadGoOn) {
  Bookmark loading = bookmark("L", "Loading", "https://l.example/");
  Bookmark blank = bookmark("B", "Blank", "https://b.example/");
  start({loading, blank});

  // A load still running when the page moves into its window.
  controller_->openBookmarkInPopover(loading);
  auto loadingView = controller_->browserViewControllers().at("L");
  // Puts the fake in the state of a load in progress, which a stray stop during the move would
  // end.
  web(loadingView).setLoading(true);
  controller_->openDetachedWindow(loading);
  EXPECT_FALSE(controller_->popover().isShown());
  // Both counters matter, since silencing a page stops its load and pauses its media.
  EXPECT_EQ(web(loadingView).stopCount(), 0);
  EXPECT_EQ(web(loadingView).pauseCount(), 0);
  EXPECT_TRUE(web(loadingView).isLoading());

  // A view left on the blank page loads its bookmark as it moves; that load goes on too.
  controller_->openBookmarkInPopover(blank);
  auto blankView = controller_->browserViewControllers().at("B");
  blankView->loadURL("", true);
  controller_->openDetachedWindow(blank);
  EXPECT_EQ(web(blankView).lastLoadedURL(), "https://b.example/");
  EXPECT_EQ(web(blankView).stopCount(), 0);
  EXPECT_EQ(web(blankView).pauseCount(), 0);

  // Closing the popover over a page of its own still silences it.
  Bookmark other = bookmark("O", "Other", "https://o.example/");
  controller_->openBookmarkInPopover(other);
  // The counterpart to the zeros above: here the user dismisses the popover, and one stop and one
  // pause show that silencing still works.
  ASSERT_TRUE(dynamic_cast<fake::FakePopover&>(controller_->popover()).userClicksOutside());
  auto otherView = controller_->browserViewControllers().at("O");
  EXPECT_EQ(web(otherView).stopCount(), 1);
  EXPECT_EQ(web(otherView).pauseCount(), 1);
}

// Three views report sizes: one in a window, one that the popover showed earlier and one that it
// shows now. Only the last may change the popover, or a resize elsewhere would make it jump.
TEST_F(DetachedWindowsTest, ThePopoverFollowsOnlyTheSizesOfTheViewItShows) {
  Bookmark shown = bookmark("S", "Shown", "https://s.example/");
  Bookmark before = bookmark("P", "Shown before", "https://p.example/");
  Bookmark detached = bookmark("D", "Detached", "https://d.example/");
  start({shown, before, detached});
  controller_->openDetachedWindow(detached);
  controller_->openBookmarkInPopover(before);
  // Takes the place of the previous page in the popover, whose view controller lives on and can
  // still report sizes.
  controller_->openBookmarkInPopover(shown);
  const auto& views = controller_->browserViewControllers();

  controller_->browserViewControllerDidResize(*views.at("D"), 900, 900);
  controller_->browserViewControllerDidResize(*views.at("P"), 800, 800);
  // Still the size it opened with; neither 900 x 900 nor 800 x 800 got through.
  EXPECT_EQ(controller_->popover().contentSize(), (platform::Size{600, 700}));
  controller_->browserViewControllerDidResize(*views.at("S"), 650, 700);
  EXPECT_EQ(controller_->popover().contentSize(), (platform::Size{650, 700}));
}

// With one timer shared by all bookmarks, a step of one drag would cancel the save of the other.
// The steps fall at 0 and 0.2 s for A, and at 0.2 and 0.4 s for B, so the saves are due at 0.7 and
// 0.9 s.
TEST_F(DetachedWindowsTest, EachBookmarkKeepsItsOwnPendingSizeSave) {
  Bookmark first = bookmark("A", "First", "https://a.example/");
  Bookmark second = bookmark("B", "Second", "https://b.example/");
  start({first, second});
  controller_->openDetachedWindow(first);
  controller_->openBookmarkInPopover(second);
  const auto& views = controller_->browserViewControllers();

  // Two drags overlap: the second view's steps do not cancel the first view's save.
  controller_->browserViewControllerDidResize(*views.at("A"), 700, 710);
  fake.application().advance(0.2);
  controller_->browserViewControllerDidResize(*views.at("B"), 500, 510);
  controller_->browserViewControllerDidResize(*views.at("A"), 720, 730);
  fake.application().advance(0.2);
  controller_->browserViewControllerDidResize(*views.at("B"), 520, 530);
  // Four steps leave two timers, one for each bookmark: a new step replaces the timer of its own
  // bookmark only.
  EXPECT_EQ(fake.application().liveTimerCount(), 2);

  // The clock reaches 0.71 s, past A's save at 0.7 but short of B's at 0.9.
  fake.application().advance(0.31);  // 0.5 s after the first view's last step
  EXPECT_EQ(store().bookmarkWithId("A")->preferredWidth, 720);
  EXPECT_EQ(store().bookmarkWithId("A")->preferredHeight, 730);
  EXPECT_FALSE(store().bookmarkWithId("B")->preferredWidth);

  // Now at 0.91 s, just past B's save.
  fake.application().advance(0.2);
  EXPECT_EQ(store().bookmarkWithId("B")->preferredWidth, 520);
  EXPECT_EQ(store().bookmarkWithId("B")->preferredHeight, 530);
  // One save for each bookmark, so the earlier steps, 700 x 710 and 500 x 510, were never saved.
  EXPECT_EQ(fake.log().count("DEBUG: Saved debounced size for "), 2);
  EXPECT_EQ(fake.application().liveTimerCount(), 0);

  // A later drag of the first view saves again, once.
  controller_->browserViewControllerDidResize(*views.at("A"), 740, 750);
  // More than the 0.5 s pause, so the new timer has run out.
  fake.application().advance(0.6);
  EXPECT_EQ(store().bookmarkWithId("A")->preferredWidth, 740);
  EXPECT_EQ(fake.log().count("DEBUG: Saved debounced size for "), 3);
}

TEST_F(DetachedWindowsTest, SizeReportsResizeThePopoverAndSaveOnceAfterAPause) {
  Bookmark b = bookmark("S", "Sized", "https://s.example/");
  start({b});
  controller_->openBookmarkInPopover(b);
  auto view = controller_->browserViewControllers().at("S");

  controller_->browserViewControllerDidResize(*view, 700, 700);
  fake.application().advance(0.3);
  // Comes 0.3 s after the first step and starts the pause again; without that, the first step's
  // save would fall at 0.5 s.
  controller_->browserViewControllerDidResize(*view, 820, 640);
  // The popover follows each report at once; only the save waits.
  EXPECT_EQ(controller_->popover().contentSize(), (platform::Size{820, 640}));
  fake.application().advance(0.49);
  // The clock is at 0.79 s, 0.49 s after the last step, so nothing has been saved yet.
  EXPECT_FALSE(store().bookmarks()[0].preferredWidth);

  // At 0.81 s the save due at 0.8 has happened, with the last size reported.
  fake.application().advance(0.02);
  EXPECT_EQ(store().bookmarks()[0].preferredWidth, 820);
  EXPECT_EQ(store().bookmarks()[0].preferredHeight, 640);
  EXPECT_TRUE(fake.log().contains("DEBUG: Saved debounced size for Sized: (820.0, 640.0)"));
  EXPECT_EQ(fake.application().liveTimerCount(), 0);
}

// Sizes no screen can hold, as a hand-edited bookmarks file may have them: shown between 320
// points and the work area of a 1280 x 800 screen with a 32-point panel, in the popover and
// in a detached window; kept in the file until a drag saves the shown size.
struct OddSizeCase {
  const char* name;
  // Chooses the detached window when true and the popover when false; both have to limit the size
  // in the same way.
  bool detached;
  platform::Size stored;
  platform::Size shown;
  // A drag of the right strip by this much, and the size it saves.
  double dragWidth;
  // The shown size plus the drag, limited again: a width of 1280 dragged by -100 is saved as 1180.
  platform::Size saved;
};

void PrintTo(const OddSizeCase& c, std::ostream* os) {
  *os << c.name;
}

class OddSizeTest : public DetachedWindowsTest, public ::testing::WithParamInterface<OddSizeCase> {
 protected:
  // Reads the file instead of asking the store, because the tests are about what is really
  // written. A failed read is reported and gives an empty bookmark, so the caller's checks fail
  // without a crash.
  Bookmark decodedFromFile(std::size_t position) {
    Result<BookmarkCollection> read =
        decodeBookmarks(testing::readText(folder() / "bookmarks.json"));
    EXPECT_TRUE(read.ok());
    return read.ok() ? read->bookmarks.at(position) : Bookmark{};
  }
};

TEST_P(OddSizeTest, IsShownInsideTheWorkAreaAndStoredSoOnlyOnceTheRecordIsResized) {
  const OddSizeCase& c = GetParam();
  Bookmark odd = bookmark("O", "Odd", "https://o.example/");
  odd.preferredWidth = c.stored.width;
  odd.preferredHeight = c.stored.height;
  // A second odd record that is never opened. It shows that saving one bookmark leaves the sizes
  // of its neighbours in the file as they were.
  Bookmark other = bookmark("N", "Other", "https://n.example/");
  other.preferredWidth = 50000;
  other.preferredHeight = 100;
  start({odd, other});
  // Set before anything is opened, as the sizes are limited to the work area: 800 points of height
  // less the panel's 32 leave 768.
  fake.application().setWorkArea({{0, 32}, {1280, 768}});

  if (c.detached) {
    controller_->openDetachedWindow(odd);
    EXPECT_EQ(onlyWindow().initialContentRect().size, c.shown);
  } else {
    controller_->openBookmarkInPopover(odd);
    EXPECT_EQ(controller_->popover().contentSize(), c.shown);
  }
  auto view = controller_->browserViewControllers().at("O");
  // The view itself must have the limited size too, not just the window or popover around it.
  EXPECT_EQ(view->view()->frameSize(), c.shown);
  EXPECT_EQ(view->presentationSize(), c.shown);

  // Opening writes nothing: the file keeps what it had.
  fake.application().advance(1);
  EXPECT_EQ(decodedFromFile(0).preferredWidth, c.stored.width);
  EXPECT_EQ(decodedFromFile(0).preferredHeight, c.stored.height);

  // The strips start from the shown size, and what the drag saves is one that fits.
  view->handleResize(c.dragWidth, 0);
  fake.application().advance(1);
  EXPECT_EQ(decodedFromFile(0).preferredWidth, c.saved.width);
  EXPECT_EQ(decodedFromFile(0).preferredHeight, c.saved.height);
  // The whole file was written again for the first record, yet the second keeps its 50000 x 100.
  EXPECT_EQ(decodedFromFile(1).preferredWidth, 50000);
  EXPECT_EQ(decodedFromFile(1).preferredHeight, 100);

  // Any other change of the other record stores its size as it is shown, too.
  EXPECT_TRUE(store().togglePinned("N").ok());
  // The store writes this change a little later, so right after the call the file still has the
  // old width.
  EXPECT_EQ(decodedFromFile(1).preferredWidth, 50000);
  fake.application().advance(0.1);
  // Each side is limited by itself: 50000 comes down to the work area's 1280 and 100 goes up to
  // the least size of 320.
  EXPECT_EQ(decodedFromFile(1).preferredWidth, 1280);
  EXPECT_EQ(decodedFromFile(1).preferredHeight, 320);
  EXPECT_TRUE(decodedFromFile(1).isPinned);
}

// The rows reach both limits from both sides. Huge values end at 1280 x 768, negative and zero
// ones at 320 x 320, and the last row starts with a size that fits and drags past the edge: 1200 +
// 500 = 1700 is saved as 1280, with the height left at 700.
INSTANTIATE_TEST_SUITE_P(
    Sizes, OddSizeTest,
    ::testing::Values(
        OddSizeCase{"Huge_InThePopover", false, {40000, 40000}, {1280, 768}, -100, {1180, 768}},
        OddSizeCase{"Huge_InADetachedWindow", true, {40000, 40000}, {1280, 768}, -100, {1180, 768}},
        OddSizeCase{"NearlyTheLargestDouble_InThePopover",
                    false,
                    {1e308, 2147483648.0},
                    {1280, 768},
                    -280,
                    {1000, 768}},
        OddSizeCase{"NegativeAndZero_InThePopover", false, {-1e9, 0}, {320, 320}, 30, {350, 320}},
        OddSizeCase{
            "NegativeAndZero_InADetachedWindow", true, {-1e9, 0}, {320, 320}, 30, {350, 320}},
        OddSizeCase{
            "ADragOutwardsStopsAtTheWorkArea", true, {1200, 700}, {1200, 700}, 500, {1280, 700}}),
    [](const auto& param) { return std::string(param.param.name); });

// Two reports that must not end in a save: one from a view that belongs to no bookmark, and one
// whose bookmark is deleted while the save is pending.
TEST_F(DetachedWindowsTest, SizesOfTheGeneralViewOrADeletedBookmarkAreNotSaved) {
  Bookmark b = bookmark("S", "Sized", "https://s.example/");
  start({b});
  controller_->showBrowserWindow();
  controller_->browserViewControllerDidResize(*controller_->generalBrowserViewController(), 700,
                                              700);
  fake.application().advance(1);

  controller_->openBookmarkInPopover(b);
  auto view = controller_->browserViewControllers().at("S");
  controller_->browserViewControllerDidResize(*view, 700, 700);
  // Deleted within the pause, so when the time is up there is no record left to take the size.
  EXPECT_TRUE(store().deleteBookmark("S").ok());
  fake.application().advance(1);
  // Looks through the whole log, so this one check covers both parts of the test.
  EXPECT_FALSE(fake.log().contains("Saved debounced size"));
}

// About windows are not reused: two commands give two windows, and the button in one must not
// close the other.
TEST_F(DetachedWindowsTest, EachAboutCommandOpensAFloatingWindowThatOkCloses) {
  start({});
  controller_->showAbout();
  controller_->showAbout();
  ASSERT_EQ(fake.windows().size(), 2u);
  FakeWindow& about = *fake.windows()[0];
  EXPECT_EQ(about.title(), "About");
  EXPECT_EQ(about.level(), platform::WindowLevel::Floating);
  EXPECT_NE(fake::findView<fake::FakeLabel>(about.content(), fake::withText("Wrenlight")), nullptr);
  EXPECT_NE(
      fake::findView<fake::FakeLabel>(about.content(), fake::withText("Version 1.4.4 (Build 10)")),
      nullptr);
  auto* icon = fake::findView<fake::FakeImageView>(about.content());
  // Stops the test before a missing view is dereferenced; the two buttons below are guarded in the
  // same way.
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->fixedWidth(), 80);
  EXPECT_EQ(icon->fixedHeight(), 80);
  EXPECT_FALSE(about.style().resizable || about.style().miniaturizable);

  auto* website =
      fake::findView<fake::FakeButton>(about.content(), fake::withTitle("Visit Website"));
  ASSERT_NE(website, nullptr);
  website->click();
  EXPECT_EQ(fake.workspace().openedURLs().size(), 1u);

  auto* ok = fake::findView<fake::FakeButton>(about.content(), fake::withTitle("OK"));
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_FALSE(about.isVisible());
  // The second window is untouched, so the button is tied to its own window.
  EXPECT_TRUE(fake.windows()[1]->isVisible());
}

class LongTitleWindowTest : public DetachedWindowsTest,
                            public ::testing::WithParamInterface<testing::LongTitleCase> {};

// The title is cut for display in two places, the window's title bar and the log line written on
// closing, and both must show the same text.
TEST_P(LongTitleWindowTest, TheWindowTitleAndTheLogShowTheCutTitle) {
  Bookmark b = bookmark("D", GetParam().title, "https://d.example/");
  start({b});
  controller_->openDetachedWindow(b);
  EXPECT_EQ(onlyWindow().title(), GetParam().shown);

  ASSERT_TRUE(onlyWindow().userCloses());
  EXPECT_TRUE(
      fake.log().contains("DEBUG: Detached window closed and silenced for " + GetParam().shown));
}

// The cases and their names come from LongTitles.h, so the expected cuts are not repeated here.
INSTANTIATE_TEST_SUITE_P(Lengths, LongTitleWindowTest,
                         ::testing::ValuesIn(testing::longTitleCases()),
                         testing::LongTitleCaseName{});

}  // namespace
}  // namespace wrenlight
