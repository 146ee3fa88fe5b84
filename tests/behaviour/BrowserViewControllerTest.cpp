/*
 * Drives the browser view controller through a fake web view, fake buttons and a fake address
 * field, and checks which addresses get loaded, what the toolbar and field show and what ends up
 * in the bookmark store. A test acts as the user or as the page. What the controller observes on
 * the web view is only queued, so a test calls settle() before it checks the result; a finished
 * navigation reaches the address field at once. The fake web view records each load without
 * finishing it, and completeLastLoad() or simulateNavigation() plays the page's part.
 */
#include <gmock/gmock.h>

#include <cerrno>

#include "browser/BrowserViewController.h"
#include "model/Notifications.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/behaviour/LongTitles.h"
#include "tests/fake/FakeImages.h"
#include "tests/fake/ViewSearch.h"

namespace wrenlight {
namespace {

using fake::FakeButton;
using fake::FakeTextField;
using fake::FakeWebView;
using ::testing::ElementsAre;

class BrowserViewControllerTest : public testing::ControllerTest {
 protected:
  // Begins without bookmarks, so a test can count from zero. A test that needs some calls
  // startStore() again before make(), because the controller is given the store when it is
  // created.
  void SetUp() override { startStore({}); }

  std::shared_ptr<BrowserViewController> make() {
    auto controller = BrowserViewController::create(fake, store(), notifications);
    // The view is built on the first call of view(). Asking for it here means the web view, field
    // and buttons exist by the time the helpers below reach for them.
    controller->view();
    return controller;
  }

  static FakeWebView& web(const BrowserViewController& c) {
    // A cast to a reference throws std::bad_cast if the control is not the fake type, so a wrong
    // type fails the test right away.
    return dynamic_cast<FakeWebView&>(*c.webView());
  }
  static FakeTextField& field(const BrowserViewController& c) {
    return dynamic_cast<FakeTextField&>(*c.urlTextField());
  }
  static FakeButton& button(platform::Button* b) { return dynamic_cast<FakeButton&>(*b); }
  // Addresses in the order they were requested, repeats included, so a test can tell a second load
  // of the same page from none.
  static std::vector<std::string> loadedURLs(const BrowserViewController& c) {
    std::vector<std::string> urls;
    for (const auto& load : web(c).loads()) {
      urls.push_back(load.url);
    }
    return urls;
  }
  // Lets the queued observation steps run, as the main loop would.
  void settle() { fake.application().runPendingTasks(); }
};

TEST_F(BrowserViewControllerTest, BuildsItsViewOnceInTheInitialState) {
  auto controller = BrowserViewController::create(fake, store(), notifications);
  // Creating the controller must not build the view; make() would hide this, so the test calls
  // create() itself.
  EXPECT_FALSE(controller->isViewLoaded());
  auto first = controller->view();
  EXPECT_EQ(controller->view(), first);
  // A rebuilt view would bring a second web view, which this count would show.
  EXPECT_EQ(fake.webViews().size(), 1u);

  EXPECT_EQ(first->frameSize(), (platform::Size{600, 700}));
  EXPECT_EQ(web(*controller).customUserAgent(), BrowserViewController::defaultUserAgent);
  EXPECT_FALSE(controller->backButton()->isEnabled());
  EXPECT_FALSE(controller->forwardButton()->isEnabled());
  EXPECT_TRUE(controller->addBookmarkButton()->isEnabled());
  EXPECT_EQ(button(controller->pinButton()).imageDescription(), "symbol Pin");
  EXPECT_EQ(button(controller->menuButton()).imageDescription(), "symbol PlusCircle");
  EXPECT_FALSE(controller->progressIndicator()->isAnimating());
  EXPECT_EQ(field(*controller).placeholder(), "Enter URL or select a bookmark");
  EXPECT_EQ(field(*controller).text(), "");
  EXPECT_TRUE(web(*controller).loads().empty());

  // Every toolbar button shows only a symbol: each has a name a screen reader reads out, and
  // some a tool tip as well.
  struct ToolbarButton {
    platform::Button* button;
    const char* symbol;
    const char* name;
    const char* toolTip;
  };
  // One row for each toolbar button. The name doubles as the message of a failed check, so the
  // failing row can be told from the output.
  const ToolbarButton buttons[] = {
      {controller->backButton(), "symbol ChevronLeft", "Back", ""},
      {controller->forwardButton(), "symbol ChevronRight", "Forward", ""},
      {controller->homeButton(), "symbol House", "Home", "Go to Bookmark Home"},
      {controller->addBookmarkButton(), "symbol Star", "Add Bookmark", "Bookmark current page"},
      {controller->reloadButton(), "symbol ArrowClockwise", "Reload", ""},
      {controller->pinButton(), "symbol Pin", "Pin to Quick Access", "Pin to Quick Access"},
      {controller->menuButton(), "symbol PlusCircle", "Add to Menubar", "Add to Menubar"},
  };
  for (const ToolbarButton& expected : buttons) {
    EXPECT_EQ(button(expected.button).imageDescription(), expected.symbol) << expected.name;
    EXPECT_EQ(expected.button->accessibleName(), expected.name);
    EXPECT_EQ(expected.button->toolTip(), expected.toolTip) << expected.name;
    EXPECT_EQ(button(expected.button).title(), "") << expected.name;
  }
  EXPECT_EQ(field(*controller).accessibleName(), "Enter URL or select a bookmark");
  EXPECT_EQ(controller->leftResizeArea()->cursor(), platform::Cursor::ResizeLeftRight);
  EXPECT_EQ(controller->bottomResizeArea()->cursor(), platform::Cursor::ResizeUpDown);
}

TEST_F(BrowserViewControllerTest, LoadURLNormalisesTrimsAndRefusesWhatDoesNotParse) {
  struct Case {
    const char* typed;
    // Empty when the text must be refused and nothing loaded.
    std::optional<const char*> loaded;
  };
  const Case cases[] = {
      {"  example.org \n", "https://example.org"},
      {"http://example.org/a", "http://example.org/a"},
      {"https://example.org", "https://example.org"},
      {"HTTP://example.org", "https://HTTP://example.org"},
      {"exa mple.org", std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh controller for each row, so that loads and the last visited address do not carry
    // over from the row before.
    auto controller = make();
    controller->loadURL(c.typed, false);
    if (c.loaded) {
      EXPECT_THAT(loadedURLs(*controller), ElementsAre(*c.loaded)) << c.typed;
      // The field shows the completed address, not the text as typed.
      EXPECT_EQ(field(*controller).text(), *c.loaded);
      EXPECT_EQ(controller->lastVisitedURL(), *c.loaded);
      EXPECT_EQ(web(*controller).loads()[0].timeoutSeconds, 60);
    } else {
      EXPECT_TRUE(web(*controller).loads().empty()) << c.typed;
      // A refused address must not be remembered as visited either.
      EXPECT_FALSE(controller->lastVisitedURL());
    }
  }
}

TEST_F(BrowserViewControllerTest, BlankCaseRemembersThePageAndDetachesFromTheBookmark) {
  auto controller = make();
  // The address has no scheme; loading the bookmark completes it in the same way as typed text.
  controller->loadBookmark(bookmark("B", "Site", "example.org"));
  web(*controller).completeLastLoad();
  settle();
  EXPECT_EQ(field(*controller).text(), "https://example.org");

  // The second spelling has spaces around it, so it counts as blank only after trimming. Its round
  // also starts from the blank page left by the first, and the remembered page must survive that
  // too.
  for (const char* blank : {"", " about:blank "}) {
    controller->loadURL(blank, false);
    EXPECT_EQ(web(*controller).lastLoadedURL(), "about:blank");
    EXPECT_EQ(field(*controller).text(), "");
    EXPECT_FALSE(controller->currentBookmarkId());
    // The last real page is kept; the blank page does not take its place.
    EXPECT_EQ(controller->lastVisitedURL(), "https://example.org");
    web(*controller).completeLastLoad();
    settle();
    // The blank page's address appears only once its load has finished and the queued step has
    // run.
    EXPECT_EQ(field(*controller).text(), "about:blank");
    EXPECT_TRUE(controller->hasNoPage());
  }
}

TEST_F(BrowserViewControllerTest, LoadBookmarkAppliesSizeAgentAndTheLoadRules) {
  Bookmark sized = bookmark("S", "Sized", "example.org");
  sized.preferredWidth = 800;
  sized.preferredHeight = 500;
  sized.userAgent = "";
  auto controller = make();
  controller->loadBookmark(sized);
  // The bookmark's size goes to both the preferred size and the frame of the view that is already
  // built.
  EXPECT_EQ(controller->preferredContentSize(), (platform::Size{800, 500}));
  EXPECT_EQ(controller->view()->frameSize(), (platform::Size{800, 500}));
  EXPECT_EQ(web(*controller).customUserAgent(), "");
  EXPECT_EQ(controller->currentBookmarkId(), "S");
  // The home address is kept in its completed form, with the scheme added.
  EXPECT_EQ(controller->originalURL(), "https://example.org");

  // A second controller, so that nothing set for the sized bookmark can pass for a default:
  // without a size of its own, a bookmark gets 600 by 700.
  auto plain = make();
  plain->loadBookmark(bookmark("P", "Plain", "https://example.org/"));
  EXPECT_EQ(plain->preferredContentSize(), (platform::Size{600, 700}));
  EXPECT_EQ(web(*plain).customUserAgent(), BrowserViewController::defaultUserAgent);
}

// What decides between keeping the page and loading again is whether the address now shown equals
// the one that was loaded, character by character, unless the bookmark asks for a reload on every
// opening.
TEST_F(BrowserViewControllerTest, ReopeningKeepsTheSamePageComesBackAfterLinksAndReloadsOnRequest) {
  const Bookmark b = bookmark("B", "Site", "https://example.org/");
  auto controller = make();
  controller->loadBookmark(b);
  web(*controller).completeLastLoad();

  // Nothing moved: nothing is loaded.
  controller->loadBookmark(b);
  EXPECT_EQ(web(*controller).loads().size(), 1u);

  // The user followed a link: the next opening comes back to the loaded address.
  web(*controller).simulateNavigation("https://example.org/elsewhere");
  controller->loadBookmark(b);
  EXPECT_THAT(loadedURLs(*controller), ElementsAre("https://example.org/", "https://example.org/"));

  // A redirect (the reported address differs in any character) loads again every time.
  auto redirected = make();
  const Bookmark bare = bookmark("R", "Bare", "example.org");
  redirected->loadBookmark(bare);
  web(*redirected).simulateNavigation("https://example.org/");
  redirected->loadBookmark(bare);
  EXPECT_THAT(loadedURLs(*redirected), ElementsAre("https://example.org", "https://example.org"));

  // Reload on every opening, even when showing the address already.
  Bookmark reloading = b;
  reloading.shouldReloadOnOpen = true;
  controller->loadBookmark(reloading);
  controller->loadBookmark(reloading);
  // One load from the first opening, none from the second, one after the followed link and one for
  // each of the two reloading openings make four.
  EXPECT_EQ(web(*controller).loads().size(), 4u);
}

TEST_F(BrowserViewControllerTest, AnAddressThatNeverLoadedIsNotRetriedForTheSameBookmark) {
  // The space makes the address fail to parse, so no load starts and there is no loaded address to
  // compare with at the second opening.
  const Bookmark broken = bookmark("X", "Broken", "exa mple");
  auto controller = make();
  controller->loadBookmark(broken);
  controller->loadBookmark(broken);
  EXPECT_TRUE(web(*controller).loads().empty());
  // The bookmark becomes the current one even though its page could not be loaded.
  EXPECT_EQ(controller->currentBookmarkId(), "X");
}

TEST_F(BrowserViewControllerTest, ReturnInTheAddressFieldLoadsOnceAndLeavesTheBookmark) {
  auto controller = make();
  controller->loadBookmark(bookmark("B", "Site", "https://example.org/"));
  // Only spaces: nothing is left after trimming, so Return loads nothing and the count stays at
  // the one load of the bookmark.
  field(*controller).typeText("   ");
  field(*controller).submit();
  EXPECT_EQ(web(*controller).loads().size(), 1u);

  field(*controller).typeText(" other.example ");
  field(*controller).submit();
  EXPECT_EQ(web(*controller).lastLoadedURL(), "https://other.example");
  EXPECT_EQ(web(*controller).loads().size(), 2u);
  // An address the user typed no longer belongs to the bookmark, so the view lets go of its id.
  EXPECT_FALSE(controller->currentBookmarkId());
  // The home button still knows the bookmark's address.
  button(controller->homeButton()).click();
  EXPECT_EQ(web(*controller).lastLoadedURL(), "https://example.org/");
  // Going home loads the bookmark's address but does not attach the view to the bookmark again.
  EXPECT_FALSE(controller->currentBookmarkId());
}

// What happens to the address field while the user types in it and the page moves on. Each
// step is one thing the user or the page does; the page starts at https://start.example/.
struct AddressStep {
  // PageMoves changes only the observed address, which reaches the field through a queued step.
  // PageFinishes is a completed navigation, which updates the field directly. Both routes have to
  // respect what the user is typing.
  enum Kind { Type, PageMoves, PageFinishes, Leave, Return } kind;
  // Not read for Leave and Return, which act on what the field already holds.
  std::string text;  // typed, or the page's new address
};

// One run through the field: the steps are played in order, and only the final state is checked.
struct AddressCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores only.
  const char* name;
  std::vector<AddressStep> steps;
  std::string shown;
  // The last address loaded, when the steps load one.
  std::optional<std::string> loaded;
};

class AddressFieldTest : public BrowserViewControllerTest,
                         public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressFieldTest, TheFieldKeepsWhatIsTypedUntilTheUserLeavesItOrPressesReturn) {
  auto controller = make();
  web(*controller).simulateNavigation("https://start.example/");
  settle();
  // Counted after the start page is in place, so that only loads caused by the steps make a
  // difference.
  const std::size_t loadsBefore = web(*controller).loads().size();
  for (const AddressStep& step : GetParam().steps) {
    switch (step.kind) {
      case AddressStep::Type:
        // Typing marks the field as being edited; from here the page's address must not overwrite
        // the text until the user leaves or presses Return.
        field(*controller).typeText(step.text);
        break;
      case AddressStep::PageMoves:
        // A redirect or a script's pushState: only the address changes.
        web(*controller).reportURL(step.text);
        settle();
        break;
      case AddressStep::PageFinishes:
        web(*controller).simulateNavigation(step.text);
        settle();
        break;
      case AddressStep::Leave:
        // No settle() here: leaving must bring the field up to date by itself, without waiting for
        // a queued step.
        field(*controller).leave();
        break;
      case AddressStep::Return:
        // Settled afterwards, so that steps queued by the new load have also run before the field
        // is checked.
        field(*controller).submit();
        settle();
        break;
    }
  }
  EXPECT_EQ(field(*controller).text(), GetParam().shown);
  if (GetParam().loaded) {
    EXPECT_EQ(web(*controller).lastLoadedURL(), GetParam().loaded);
  } else {
    // Without an expected address the steps must not have loaded anything, not even the page
    // already shown.
    EXPECT_EQ(web(*controller).loads().size(), loadsBefore);
  }
}

using S = AddressStep;
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressFieldTest,
    ::testing::Values(
        AddressCase{"UntouchedFollowsThePage",
                    {{S::PageMoves, "https://start.example/#inbox"}},
                    "https://start.example/#inbox",
                    std::nullopt},
        AddressCase{"TypedTextSurvivesAnAddressChange",
                    {{S::Type, "news.exa"}, {S::PageMoves, "https://start.example/#inbox"}},
                    "news.exa",
                    std::nullopt},
        AddressCase{"TypedTextSurvivesAFinishedNavigation",
                    {{S::Type, "news.exa"}, {S::PageFinishes, "https://login.example/"}},
                    "news.exa",
                    std::nullopt},
        AddressCase{
            "LeavingShowsTheNewAddress",
            {{S::Type, "news.exa"}, {S::PageMoves, "https://start.example/#inbox"}, {S::Leave, ""}},
            "https://start.example/#inbox",
            std::nullopt},
        AddressCase{"LeavingWithoutAChangeKeepsTheText",
                    {{S::Type, "news.exa"}, {S::Leave, ""}},
                    "news.exa",
                    std::nullopt},
        AddressCase{
            "AfterLeavingTheFieldFollowsThePageAgain",
            {{S::Type, "news.exa"}, {S::Leave, ""}, {S::PageMoves, "https://start.example/#2"}},
            "https://start.example/#2",
            std::nullopt},
        AddressCase{"ReturnLoadsWhatWasTyped",
                    {{S::Type, "news.example"},
                     {S::PageMoves, "https://start.example/#inbox"},
                     {S::Return, ""}},
                    "https://news.example",
                    "https://news.example"},
        AddressCase{
            "ReturnOnAnEmptiedFieldShowsTheNewAddress",
            {{S::Type, ""}, {S::PageMoves, "https://start.example/#inbox"}, {S::Return, ""}},
            "https://start.example/#inbox",
            std::nullopt},
        AddressCase{"AfterReturnTheFieldFollowsThePageAgain",
                    {{S::Type, "news.example"},
                     {S::Return, ""},
                     {S::PageMoves, "https://news.example/welcome"}},
                    "https://news.example/welcome",
                    "https://news.example"}),
    [](const ::testing::TestParamInfo<AddressCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(BrowserViewControllerTest, HomeOfTheGeneralViewFollowsTheHomePageSetting) {
  auto controller = make();
  // With neither a bookmark nor a home page set, the button has nowhere to go and loads nothing.
  button(controller->homeButton()).click();
  fake.defaults().setString(kHomePageURLKey, "");
  button(controller->homeButton()).click();
  EXPECT_TRUE(web(*controller).loads().empty());

  fake.defaults().setString(kHomePageURLKey, "start.example");
  // The same controller picks up the new setting, so it is read at the click and not once at
  // creation. The address is completed like a typed one.
  button(controller->homeButton()).click();
  EXPECT_EQ(web(*controller).lastLoadedURL(), "https://start.example");
}

TEST_F(BrowserViewControllerTest, NavigationControlsFollowTheWebViewOnALaterPass) {
  auto controller = make();
  web(*controller).simulateNavigation("https://a.example/");
  // The second navigation gives the web view a page to go back to, which is what enables the back
  // button.
  web(*controller).simulateNavigation("https://b.example/");
  EXPECT_EQ(field(*controller).text(), "https://b.example/");  // finished navigation: at once
  settle();
  EXPECT_TRUE(controller->backButton()->isEnabled());
  EXPECT_FALSE(controller->forwardButton()->isEnabled());

  // Going back swaps the two: a.example is shown, and b.example becomes the page ahead.
  button(controller->backButton()).click();
  settle();
  EXPECT_EQ(field(*controller).text(), "https://a.example/");
  EXPECT_TRUE(controller->forwardButton()->isEnabled());
  button(controller->forwardButton()).click();
  button(controller->reloadButton()).click();
  // A reload is counted apart from loads, so this shows the button reloads the page instead of
  // requesting its address anew.
  EXPECT_EQ(web(*controller).reloadCount(), 1);

  // The URL observation only queues its step; the field changes when it runs.
  web(*controller).reportURL("https://c.example/");
  EXPECT_EQ(field(*controller).text(), "https://b.example/");
  settle();
  EXPECT_EQ(field(*controller).text(), "https://c.example/");
  // The web view may report having no address at all; the field is then cleared and does not keep
  // the old one.
  web(*controller).reportURL(std::nullopt);
  settle();
  EXPECT_EQ(field(*controller).text(), "");

  web(*controller).setLoading(true);
  // The progress indicator follows the loading state through the same queue as the address, so it
  // too changes only after settle().
  settle();
  EXPECT_TRUE(controller->progressIndicator()->isAnimating());
  web(*controller).setLoading(false);
  settle();
  EXPECT_FALSE(controller->progressIndicator()->isAnimating());
}

TEST_F(BrowserViewControllerTest, QueuedStepsOfAControllerThatIsGoneDoNothing) {
  auto controller = make();
  std::shared_ptr<platform::View> root = controller->view();
  FakeWebView& webView = web(*controller);
  // Shares ownership of the web view, so that the reference above stays valid for the observer
  // counts after the controller is gone.
  std::shared_ptr<platform::WebView> keepWebView = fake.webViews().back();
  webView.reportURL("https://a.example/");
  // Two steps are now waiting, one for the address and one for the loading state.
  webView.setLoading(true);
  controller.reset();
  // Both steps still run, which is why they must notice that their controller no longer exists
  // before they touch it.
  EXPECT_EQ(fake.application().runPendingTasks(), 2);
  // The observations ended with the controller.
  EXPECT_EQ(webView.urlObserverCount(), 0);
  EXPECT_EQ(webView.loadingObserverCount(), 0);
}

TEST_F(BrowserViewControllerTest, PagesAskingForANewWindowOpenInTheSameView) {
  auto controller = make();
  const auto request = web(*controller).requestNewWindow("https://popup.example/");
  EXPECT_THAT(loadedURLs(*controller), ElementsAre("https://popup.example/"));
  // No second web view may be made for the popup.
  EXPECT_EQ(fake.webViews().size(), 1u);
  // The page's own request is loaded, not a fresh one for its address, which would drop
  // what a form posted.
  ASSERT_EQ(web(*controller).loads().size(), 1u);
  // Compares the request object itself; a new request for the same address would not match.
  EXPECT_EQ(web(*controller).loads()[0].request, request);
  EXPECT_EQ(web(*controller).loads()[0].timeoutSeconds, BrowserViewController::kRequestTimeout);
}

TEST_F(BrowserViewControllerTest, PagesCannotOpenLocalFilesOrOtherSchemesThroughANewWindow) {
  auto controller = make();
  // None of these may be loaded. With about:config refused and about:blank accepted below, the
  // check has to look at the whole blank address and not just at its scheme.
  for (const char* url : {"file:///etc/passwd", "about:config", "javascript:alert(1)",
                          "data:text/html;base64,PGI+eDwvYj4=", "ftp://example.org/"}) {
    web(*controller).requestNewWindow(url);
  }
  web(*controller).requestNewWindow("about:blank");
  web(*controller).requestNewWindow("http://example.org/next");
  // Exactly the last two requests came through, in order, so the refused ones left no load behind.
  EXPECT_THAT(loadedURLs(*controller), ElementsAre("about:blank", "http://example.org/next"));
}

// ---- page bookmark actions ----

TEST_F(BrowserViewControllerTest, PinCreatesAPinnedBookmarkThenFlipsIt) {
  // Counts the store's change notices: each click on a page button should cause one.
  int posts = 0;
  auto registration = notifications.addObserver(kBookmarksDidChange.name, [&] { ++posts; });
  auto controller = make();
  web(*controller).setTitle("Example Page");
  web(*controller).simulateNavigation("https://example.org/");

  button(controller->pinButton()).click();
  ASSERT_EQ(store().bookmarks().size(), 1u);
  const Bookmark created = store().bookmarks()[0];
  EXPECT_EQ(created.title, "Example Page");
  EXPECT_EQ(created.url, "https://example.org/");
  EXPECT_TRUE(created.isPinned);
  EXPECT_FALSE(created.isAddedToMenuBar);
  EXPECT_TRUE(created.isAlwaysOnTop);
  // Id and creation time come from the fixture's factory, which makes them predictable.
  EXPECT_EQ(created.id, "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(created.createdAt, factory.time);
  EXPECT_EQ(button(controller->pinButton()).imageDescription(), "symbol PinFilled");
  // The page now has a bookmark, so the star has nothing left to add.
  EXPECT_FALSE(controller->addBookmarkButton()->isEnabled());
  EXPECT_EQ(posts, 1);

  button(controller->pinButton()).click();
  ASSERT_EQ(store().bookmarks().size(), 1u);
  // Unpinning clears the flag and keeps the record, so the star stays disabled.
  EXPECT_FALSE(store().bookmarks()[0].isPinned);
  EXPECT_EQ(button(controller->pinButton()).imageDescription(), "symbol Pin");
  EXPECT_FALSE(controller->addBookmarkButton()->isEnabled());

  // The menu-bar button flags the same bookmark.
  button(controller->menuButton()).click();
  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_TRUE(store().bookmarks()[0].isAddedToMenuBar);
  EXPECT_EQ(button(controller->menuButton()).imageDescription(), "symbol MinusCircle");
  // One notice for creating the bookmark, one for unpinning it and one for the menu bar flag.
  EXPECT_EQ(posts, 3);
  // A new symbol, the same tool tip and the same name for a screen reader.
  EXPECT_EQ(controller->pinButton()->toolTip(), "Pin to Quick Access");
  EXPECT_EQ(controller->pinButton()->accessibleName(), "Pin to Quick Access");
  EXPECT_EQ(controller->menuButton()->toolTip(), "Add to Menubar");
  EXPECT_EQ(controller->menuButton()->accessibleName(), "Add to Menubar");
}

TEST_F(BrowserViewControllerTest, MatchingIsExactAndTheFirstMatchWins) {
  startStore({bookmark("schemeless", "No scheme", "example.org"),
              bookmark("first", "First", "https://example.org/"),
              bookmark("second", "Second", "https://example.org/")});
  auto controller = make();
  web(*controller).simulateNavigation("https://example.org/");
  settle();
  EXPECT_FALSE(controller->addBookmarkButton()->isEnabled());

  button(controller->menuButton()).click();
  EXPECT_TRUE(store().bookmarks()[1].isAddedToMenuBar);
  EXPECT_FALSE(store().bookmarks()[2].isAddedToMenuBar);
  EXPECT_FALSE(store().bookmarks()[0].isAddedToMenuBar);

  // The blank page is a page like any other; without a title the address is the title.
  web(*controller).simulateNavigation("about:blank");
  button(controller->pinButton()).click();
  // A page without a matching record gets a new one at the end of the list.
  EXPECT_EQ(store().bookmarks().back().url, "about:blank");
  EXPECT_EQ(store().bookmarks().back().title, "about:blank");
}

// The file format allows two records with one id; a page action must change the record it
// matched by address, and leave the other one exactly as it was.
TEST_F(BrowserViewControllerTest, PageActionsChangeOnlyTheMatchedRecordWhenIdsAreShared) {
  startStore({bookmark("shared", "First", "https://first.example/"),
              bookmark("shared", "Second", "https://second.example/")});
  // A copy, taken before the clicks, so that the whole record can be compared afterwards.
  const Bookmark first = store().bookmarks()[0];
  auto controller = make();
  web(*controller).simulateNavigation("https://second.example/");
  settle();

  // Looking the record up again by the id "shared" would land on First, which comes earlier in the
  // list.
  button(controller->pinButton()).click();
  button(controller->menuButton()).click();

  ASSERT_EQ(store().bookmarks().size(), 2u);
  EXPECT_EQ(store().bookmarks()[0], first);
  // Taken after the last click, since a change to the list could leave an earlier reference
  // dangling.
  const Bookmark& second = store().bookmarks()[1];
  EXPECT_EQ(second.title, "Second");
  EXPECT_EQ(second.url, "https://second.example/");
  EXPECT_TRUE(second.isPinned);
  EXPECT_TRUE(second.isAddedToMenuBar);
  EXPECT_EQ(button(controller->pinButton()).imageDescription(), "symbol PinFilled");
  EXPECT_EQ(button(controller->menuButton()).imageDescription(), "symbol MinusCircle");
}

TEST_F(BrowserViewControllerTest, StarAddsTheBookmarkAndConfirms) {
  auto controller = make();
  // Nothing loaded: every action does nothing.
  for (platform::Button* b :
       {controller->pinButton(), controller->menuButton(), controller->addBookmarkButton()}) {
    button(b).click();
  }
  EXPECT_TRUE(store().bookmarks().empty());
  EXPECT_TRUE(fake.dialogs().alerts().empty());

  web(*controller).setTitle("");
  web(*controller).simulateNavigation("https://example.org/");
  // The answer has to be waiting before the click, because the alert is put up while the click is
  // being handled.
  fake.dialogs().answerNextAlert(platform::kFirstButtonResponse);
  button(controller->addBookmarkButton()).click();

  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_EQ(store().bookmarks()[0].title, "");
  // Unlike the pin and menu bar buttons, the star sets neither flag.
  EXPECT_FALSE(store().bookmarks()[0].isPinned || store().bookmarks()[0].isAddedToMenuBar);
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const platform::Alert& alert = fake.dialogs().alerts()[0].alert;
  EXPECT_EQ(alert.message, "Bookmark Added");
  EXPECT_EQ(alert.informativeText, "Saved: ");
  EXPECT_THAT(alert.buttons, ElementsAre("OK"));
  EXPECT_FALSE(controller->addBookmarkButton()->isEnabled());
}

TEST_F(BrowserViewControllerTest, AStarredPageThatCannotBeSavedSaysSoAndIsKept) {
  auto controller = make();
  web(*controller).setTitle("Example");
  web(*controller).simulateNavigation("https://example.org/");
  // The save fails at its first file, with EACCES, whose system text the alert is expected to
  // quote.
  fileSystem.failAt(testing::FaultyFileSystem::Step::CreateTemporary, EACCES);
  fake.dialogs().answerNextAlert(platform::kFirstButtonResponse);
  button(controller->addBookmarkButton()).click();

  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const platform::Alert& alert = fake.dialogs().alerts()[0].alert;
  EXPECT_EQ(alert.message, "Bookmark Not Saved");
  EXPECT_THAT(alert.informativeText, ::testing::HasSubstr("Permission denied"));
  EXPECT_EQ(alert.style, platform::AlertStyle::Critical);
  // A failed save does not undo the addition: the bookmark stays in the list and is marked as
  // still to be saved.
  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_TRUE(store().hasUnsavedChanges());
}

// Runs the star once for each of the shared long titles; a case holds the full title and the form
// in which it is shown.
class LongTitleStarTest : public BrowserViewControllerTest,
                          public ::testing::WithParamInterface<testing::LongTitleCase> {};

TEST_P(LongTitleStarTest, TheStarsAlertQuotesTheCutTitleAndStoresItWhole) {
  auto controller = make();
  web(*controller).setTitle(GetParam().title);
  web(*controller).simulateNavigation("https://example.org/");
  fake.dialogs().answerNextAlert(platform::kFirstButtonResponse);
  button(controller->addBookmarkButton()).click();

  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  // Only the alert's text is cut. The store must get the title in full, as the last check
  // confirms.
  EXPECT_EQ(fake.dialogs().alerts()[0].alert.informativeText, "Saved: " + GetParam().shown);
  ASSERT_EQ(store().bookmarks().size(), 1u);
  EXPECT_EQ(store().bookmarks()[0].title, GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongTitleStarTest, ::testing::ValuesIn(testing::longTitleCases()),
                         testing::LongTitleCaseName{});

}  // namespace
}  // namespace wrenlight
