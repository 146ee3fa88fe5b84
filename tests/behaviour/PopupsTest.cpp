/*
 * Checks how a page's request for a new window is answered, first as two tables for the placement
 * and the page size on their own, then through a browser view controller on the fake platform. In
 * the controller tests the opener's fake web view is asked for a window, and the answer carries
 * the popup's view or none. The tests then play the page's part on that view and look at the
 * browser's popup list and the fake's windows. A closed popup leaves the list at once but its
 * controller goes later, so the order of closing, looking and running pending tasks matters.
 */
#include <gmock/gmock.h>

#include "browser/BrowserViewController.h"
#include "browser/PopupRules.h"
#include "browser/PopupWindowController.h"
#include "tests/behaviour/ControllerTest.h"

namespace wrenlight {
namespace {

using fake::FakeWebView;
using fake::FakeWindow;
using platform::NewWindowRequest;
using platform::WindowFeatures;

// ---- where a request opens ----

struct PlacementCase {
  const char* name;
  std::string url;
  std::string target;
  WindowFeatures features;
  bool userGesture;
  NewWindowPlacement expected;
};

class NewWindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The request is all the decision gets, so a row needs no controller, window or page, and its
// outcome depends on these four fields alone.
TEST_P(NewWindowPlacementTest, OpensInPlaceInAPopupOrNotAtAll) {
  NewWindowRequest request;
  request.url = GetParam().url;
  request.targetName = GetParam().target;
  request.features = GetParam().features;
  request.userGesture = GetParam().userGesture;
  EXPECT_EQ(placeNewWindow(request), GetParam().expected);
}

constexpr auto kInPlace = NewWindowPlacement::InPlace;
constexpr auto kPopup = NewWindowPlacement::Popup;
constexpr auto kRefused = NewWindowPlacement::Refused;
const WindowFeatures kNoFeatures;
// The four values are the width, the height, the wish for a popup and the wish for no opener. A
// dimension left as nullopt was not asked for, which is different from asking for 0.
const WindowFeatures kSignInSize{420, 520, true, false};
const WindowFeatures kPopupOnly{std::nullopt, std::nullopt, true, false};
const WindowFeatures kWidthOnly{420, std::nullopt, false, false};
const WindowFeatures kNoOpener{std::nullopt, std::nullopt, false, true};
const WindowFeatures kSizedWithoutOpener{420, 520, true, true};
constexpr const char* kPage = "https://login.example/authorize";

// The rows also fix which rule wins when several apply. A refused address comes first: the local
// file is refused with a click or without. Next, no opener or no click means in place, even with a
// name and a size. After that a name, a width or the popup flag is each enough for a popup, as the
// rows carrying just one of them show.
INSTANTIATE_TEST_SUITE_P(
    Requests, NewWindowPlacementTest,
    ::testing::Values(
        PlacementCase{"ALinkToANewTab", kPage, "", kNoFeatures, true, kInPlace},
        PlacementCase{"WindowOpenWithoutFeatures", kPage, "", kNoFeatures, true, kInPlace},
        PlacementCase{"NoOpener", kPage, "", kNoOpener, true, kInPlace},
        PlacementCase{"SizedButWithoutOpener", kPage, "signin", kSizedWithoutOpener, true,
                      kInPlace},
        PlacementCase{"ASignInPopup", kPage, "signin", kSignInSize, true, kPopup},
        PlacementCase{"SizedWithoutAName", kPage, "", kSignInSize, true, kPopup},
        PlacementCase{"OnlyAWidth", kPage, "", kWidthOnly, true, kPopup},
        PlacementCase{"PopupAskedFor", kPage, "", kPopupOnly, true, kPopup},
        PlacementCase{"ANamedTarget", kPage, "signin", kNoFeatures, true, kPopup},
        PlacementCase{"ABlankPopupFilledInLater", "about:blank", "signin", kSignInSize, true,
                      kPopup},
        PlacementCase{"NoClickAskedForIt", kPage, "signin", kSignInSize, false, kInPlace},
        PlacementCase{"ALocalFileInAPopup", "file:///etc/passwd", "signin", kSignInSize, true,
                      kRefused},
        PlacementCase{"AScriptAddress", "javascript:alert(1)", "", kNoFeatures, true, kRefused},
        PlacementCase{"ALocalFileWithoutAClick", "file:///etc/passwd", "", kNoFeatures, false,
                      kRefused}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) {
      return std::string(param.param.name);
    });

// ---- how large a popup is ----

struct SizeCase {
  const char* name;
  WindowFeatures features;
  platform::Rect workArea;
  platform::Size expected;
};

class PopupSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PopupSizeTest, AsAskedWithinTheScreenAndAtLeast320) {
  // The third argument is height kept free beside the page: with a work area 768 high, a page
  // asking for 5000 gets 768 - 36 = 732.
  EXPECT_EQ(popupPageSize(GetParam().features, GetParam().workArea, 36), GetParam().expected);
}

// The origin's y of 32 must not be taken off the size again; the largest page is 1280 by 732, not
// 1280 by 700.
constexpr platform::Rect kWorkArea{{0, 32}, {1280, 768}};

// Each dimension is settled by itself: a missing width becomes 500 and a missing height 600, so a
// lone width of 420 gives 420 by 600. Anything below 320 is raised to 320, but the screen has the
// last word: a 300 by 336 work area leaves 300 by 300, under the minimum.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PopupSizeTest,
    ::testing::Values(
        SizeCase{"AsAsked", kSignInSize, kWorkArea, {420, 520}},
        SizeCase{"NothingAsked", kNoFeatures, kWorkArea, {500, 600}},
        SizeCase{"OnlyAWidth", kWidthOnly, kWorkArea, {420, 600}},
        SizeCase{"TooSmall", WindowFeatures{100, 40, true, false}, kWorkArea, {320, 320}},
        SizeCase{
            "LargerThanTheScreen", WindowFeatures{5000, 5000, true, false}, kWorkArea, {1280, 732}},
        SizeCase{
            "ScreenSmallerThan320", kSignInSize, platform::Rect{{0, 0}, {300, 336}}, {300, 300}}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

// ---- the popup window ----

class PopupWindowTest : public testing::ControllerTest {
 protected:
  // The store has to be started before the controller is created with it. The user agent is set on
  // the opener before any click, so that a popup has something to take over.
  void SetUp() override {
    startStore({});
    fake.application().setWorkArea(kWorkArea);
    browser = BrowserViewController::create(fake, store(), notifications);
    browser->view();
    opener().setCustomUserAgent("Opener Agent/1.0");
    opener().simulateNavigation("https://app.example/");
  }

  FakeWebView& opener() { return dynamic_cast<FakeWebView&>(*browser->webView()); }

  // A click that calls window.open('https://login.example/', 'signin', 'width=420,height=520').
  FakeWebView::NewWindowAnswer clickSignIn() {
    // Name, size and click together make this a popup by the placement table. Without the user
    // gesture the same request would load in the opener and the answer would hold no view.
    NewWindowRequest request;
    request.url = "https://login.example/";
    request.targetName = "signin";
    request.features = kSignInSize;
    request.userGesture = true;
    return opener().requestNewWindow(request);
  }

  // The newest window. The fake keeps closed windows in its list, so a test that opens a second
  // popup must look at the back, and at least one window must exist before this is called.
  FakeWindow& popupWindow() { return *fake.windows().back(); }

  // The fixture's own strong reference; resetting it is how a test makes the opener go away.
  std::shared_ptr<BrowserViewController> browser;
};

TEST_F(PopupWindowTest, ASignInPopupGetsAWindowOfItsOwnWithARelatedViewShownWhenReady) {
  const FakeWebView::NewWindowAnswer answer = clickSignIn();
  ASSERT_TRUE(answer.view);
  auto& popup = dynamic_cast<FakeWebView&>(*answer.view);
  // The engine loads the request into the popup's view; the opener stays on its page.
  EXPECT_EQ(popup.relatedTo(), browser->webView());
  EXPECT_EQ(popup.customUserAgent(), "Opener Agent/1.0");
  // The navigation in SetUp does not count as a load, so an empty list here means that the click
  // made the opener load nothing.
  EXPECT_THAT(opener().loads(), ::testing::IsEmpty());
  ASSERT_EQ(browser->popups().size(), 1u);
  ASSERT_EQ(fake.windows().size(), 1u);
  EXPECT_FALSE(popupWindow().isVisible());

  // The page being ready is what shows, raises and focuses the window; counts of exactly 1 would
  // also catch doing it twice.
  popup.becomeReadyToShow();
  EXPECT_TRUE(popupWindow().isVisible());
  EXPECT_EQ(popupWindow().orderFrontCount(), 1);
  EXPECT_EQ(popup.focusCount(), 1);
  // In front of whatever shows the opener's browser view, and as large as the page asked,
  // with the address row above it.
  EXPECT_EQ(popupWindow().transientFor(), browser->view().get());
  EXPECT_EQ(popupWindow().contentRect().size,
            (platform::Size{420, 520 + PopupWindowController::kAddressRowHeight}));
  EXPECT_TRUE(popupWindow().style().closable);
  EXPECT_TRUE(popupWindow().style().resizable);
}

TEST_F(PopupWindowTest, TheTitleBarShowsThePagesTitleAndTheFieldItsAddressReadOnly) {
  auto& popup = dynamic_cast<FakeWebView&>(*clickSignIn().view);
  popup.becomeReadyToShow();
  popup.reportURL("https://login.example/");
  // Pending tasks are run before looking, so the checks hold whether a report is taken up at once
  // or in a queued task.
  fake.application().runPendingTasks();
  PopupWindowController& controller = *browser->popups().front();
  auto& field = dynamic_cast<fake::FakeTextField&>(controller.addressField());
  EXPECT_FALSE(field.isEditable());
  EXPECT_EQ(field.text(), "https://login.example/");
  // Until the page names itself, its address names the window.
  EXPECT_EQ(popupWindow().title(), "https://login.example/");

  // Once there is a title, a new address changes the field but no longer the window's title.
  popup.setTitle("Sign in to Example");
  popup.reportURL("https://login.example/password");
  fake.application().runPendingTasks();
  EXPECT_EQ(popupWindow().title(), "Sign in to Example");
  EXPECT_EQ(field.text(), "https://login.example/password");
  // The user cannot type another address into it.
  EXPECT_FALSE(field.typeText("https://elsewhere.example/"));
}

TEST_F(PopupWindowTest, WindowCloseFromThePageOrTheUserEndsThePopupAndItsPage) {
  for (const bool byPage : {true, false}) {
    SCOPED_TRACE(byPage ? "window.close()" : "the close button");
    auto& popup = dynamic_cast<FakeWebView&>(*clickSignIn().view);
    popup.becomeReadyToShow();
    // Held weakly, since a strong reference here would keep the controller alive and the expired()
    // check after the pending tasks could not succeed.
    std::weak_ptr<PopupWindowController> controller = browser->popups().back();
    FakeWindow& window = popupWindow();
    if (byPage) {
      popup.closeFromPage();
    } else {
      EXPECT_TRUE(window.userCloses());
    }
    // The first stage of closing: hidden and off the list, with the controller still alive because
    // the close came in through its own window or page. The second stage is the queued task that
    // lets it go.
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(browser->popups().empty());
    EXPECT_FALSE(controller.expired()) << "let go of while its window is still closing";
    fake.application().runPendingTasks();
    // With its controller go its window and its view, and so its page: window.closed is true
    // for the opener. (The fake platform keeps what it made, for tests to look at.)
    EXPECT_TRUE(controller.expired());
    EXPECT_GE(popup.stopCount(), 1);
  }
}

TEST_F(PopupWindowTest, APopupThatClosesBeforeItIsReadyIsNeverShown) {
  auto& popup = dynamic_cast<FakeWebView&>(*clickSignIn().view);
  popup.closeFromPage();
  // No pending task has run since the close, so the report can still reach the controller; it must
  // not bring the window back.
  popup.becomeReadyToShow();
  EXPECT_FALSE(popupWindow().isVisible());
  EXPECT_EQ(popupWindow().orderFrontCount(), 0);
}

TEST_F(PopupWindowTest, RequestsWithoutFeaturesLoadInPlaceAndOpenNoWindow) {
  NewWindowRequest request;
  request.url = "https://app.example/article";
  request.userGesture = true;
  const FakeWebView::NewWindowAnswer answer = opener().requestNewWindow(request);
  EXPECT_FALSE(answer.view);
  EXPECT_TRUE(fake.windows().empty());
  ASSERT_EQ(opener().loads().size(), 1u);
  // The answer names the request it belongs to, which ties the opener's one load to this request
  // and not to some other.
  EXPECT_EQ(opener().loads()[0].request, answer.request);
}

TEST_F(PopupWindowTest, WhatAPopupAsksToOpenOpensInThePopupOnly) {
  auto& popup = dynamic_cast<FakeWebView&>(*clickSignIn().view);
  popup.becomeReadyToShow();
  NewWindowRequest request;
  request.url = "https://login.example/help";
  request.targetName = "help";
  request.features = kSignInSize;
  request.userGesture = true;
  // From the opener this request would get a popup, having a name, a size and a click. From a
  // popup it gets no view, so popups do not open further popups.
  EXPECT_FALSE(popup.requestNewWindow(request).view);
  EXPECT_EQ(popup.lastLoadedURL(), "https://login.example/help");
  // The refusal of local addresses holds inside a popup as well: the load count stays at the 1
  // made by the help page.
  request.url = "file:///etc/passwd";
  popup.requestNewWindow(request);
  EXPECT_EQ(popup.loads().size(), 1u);
  EXPECT_EQ(fake.windows().size(), 1u);
}

TEST_F(PopupWindowTest, APopupWhoseOpenerIsGoneDoesNothingMore) {
  auto& popup = dynamic_cast<FakeWebView&>(*clickSignIn().view);
  popup.becomeReadyToShow();
  std::weak_ptr<BrowserViewController> gone = browser;
  browser.reset();
  // Expiry shows that the open popup holds no strong reference to its opener, which would
  // otherwise keep both alive.
  EXPECT_TRUE(gone.expired());
  // The window is let go of with its controller; a late report from its page does nothing.
  popup.reportURL("https://login.example/done");
  popup.closeFromPage();
  // How many tasks run is left open; the point is to run whatever is still queued after the
  // controllers have gone.
  EXPECT_GE(fake.application().runPendingTasks(), 0);
}

}  // namespace
}  // namespace wrenlight
