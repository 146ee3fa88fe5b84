/*
 * Drives the path from a page's permission request, through a question shown over the popover, to
 * a stored answer, and on to page notifications on the desktop. The fixture builds the answer
 * store, the controller and the hub in that order, then opens the chat bookmark so that a fake
 * page stands at a known site. Tests queue the user's reply in the fake dialogs or write an answer
 * straight into the store, act through the page, and read the outcome from the dialogs, the store
 * or the fake desktop.
 */
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/SitePermissionController.h"
#include "model/SitePermissionStore.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/MenuSearch.h"
#include "tray/StatusBarController.h"

namespace wrenlight {
namespace {

using fake::FakeDialogs;
using fake::FakeWebView;
namespace fs = std::filesystem;

// The port matters: answers are looked up by scheme, host and port, here https, chat.example and
// 8443. The path takes no part, and the question names the host alone.
constexpr const char* kChat = "https://chat.example:8443/inbox";

// The program as it runs: the store of answers, the controller that asks, the hub with a
// pinned chat bookmark shown in the popover. `restart` makes the store and the controller
// afresh over the same folder, as the next start does.
class SitePermissionsTest : public testing::ControllerTest {
 protected:
  void SetUp() override {
    startStore({pinned("chat", "Chat", kChat)});
    start();
  }

  Bookmark pinned(const std::string& id, const std::string& title, const std::string& url) {
    Bookmark b = bookmark(id, title, url);
    b.isPinned = true;
    return b;
  }

  // The controller is created over the store, and the hub must be given the controller before the
  // menu choice makes the web view that will send requests.
  void start() {
    permissions_.emplace(folder(), fileSystem, fake.log(), notifications,
                         [this] { return factory.now(); });
    controller = SitePermissionController::create(fake, *permissions_);
    fake.webEngine().setNotificationPermissionsSource(
        [weak = std::weak_ptr<SitePermissionController>(controller)] {
          return weak.lock()->notificationPermissions();
        });
    hub = StatusBarController::create(fake, store(), notifications);
    hub->setSitePermissions(controller, [](std::string_view) { return nullptr; });
    // A failure here returns from start() before page is set, so page would keep its earlier
    // value.
    ASSERT_TRUE(
        fake::choose(*dynamic_cast<fake::FakeStatusItem&>(*hub->statusItem()).menu(), {"Chat"}));
    // The choice has just made this view, so it is the last one. The pointer does not own it, and
    // a copy taken before restart() would still mean the earlier view.
    page = fake.webViews().back().get();
    page->simulateNavigation(kChat);
  }

  // Taken down in the reverse of the building order, so the store goes last. The bookmark store is
  // left alone, which is why start() finds the Chat entry again.
  void restart() {
    hub.reset();
    controller.reset();
    permissions_.reset();
    start();
  }

  SitePermissionStore& permissions() { return *permissions_; }

  std::shared_ptr<SitePermissionController> controller;
  std::shared_ptr<StatusBarController> hub;
  FakeWebView* page = nullptr;

 private:
  // Optional so that restart() can destroy the store and build a new one in place, which has to
  // read its answers back from the folder.
  std::optional<SitePermissionStore> permissions_;
};

// ---- the permission flow ----

enum class FirstAnswer { Allow, DontAllow, Escape };

// The name becomes the test's suffix, so it must be unique and hold nothing but letters, digits
// and underscores, as in Camera_Escape.
struct FlowCase {
  std::string name;
  std::vector<PermissionKind> kinds;
  std::string question;
  FirstAnswer answer;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlowCase.
void PrintTo(const FlowCase& flow, std::ostream* out) {
  *out << flow.name;
}

class PermissionFlowTest : public SitePermissionsTest,
                           public ::testing::WithParamInterface<FlowCase> {};

// The indexes follow the button order the test expects: 0 is Allow, 1 is Don't Allow. Escape
// presses no button and has a response of its own.
int responseOf(FirstAnswer answer) {
  switch (answer) {
    case FirstAnswer::Allow:
      return fake::buttonResponse(0);
    case FirstAnswer::DontAllow:
      return fake::buttonResponse(1);
    case FirstAnswer::Escape:
      return platform::kDismissedResponse;
  }
  return 0;
}

TEST_P(PermissionFlowTest, TheFirstAnswerIsAskedOverThePageAndRememberedUnlessEscaped) {
  const FlowCase& flow = GetParam();
  const bool allowed = flow.answer == FirstAnswer::Allow;
  const bool remembered = flow.answer != FirstAnswer::Escape;

  // Queued before the request, because the sheet is answered while requestPermission runs and the
  // result is read right after it.
  fake.dialogs().answerNextAlert(responseOf(flow.answer));
  auto first = page->requestPermission(flow.kinds);
  ASSERT_EQ(fake.dialogs().alerts().size(), 1u);
  const FakeDialogs::ShownAlert& asked = fake.dialogs().alerts().back();
  EXPECT_EQ(asked.kind, FakeDialogs::Kind::SheetOverView);
  EXPECT_EQ(asked.overView, hub->popoverContent()->view().get());
  EXPECT_EQ(asked.alert.message, flow.question);
  EXPECT_THAT(asked.alert.buttons, ::testing::ElementsAre("Allow", "Don't Allow"));
  // Escape counts as a refusal for this one request, although nothing is stored for it.
  EXPECT_EQ(first->answer(), allowed);

  // Asked again in this run and after a restart: the remembered answer, without a question;
  // after Escape, the question again.
  for (const bool restarted : {false, true}) {
    if (restarted) {
      restart();
    }
    const std::size_t alertsBefore = fake.dialogs().alerts().size();
    if (!remembered) {
      // The repeated question needs a reply of its own. Refusing makes the stored result false,
      // which the check of the store below relies on.
      fake.dialogs().answerNextAlert(responseOf(FirstAnswer::DontAllow));
    }
    auto again = page->requestPermission(flow.kinds);
    // Allow stays at one alert through both rounds; Escape goes from one to two in the first round
    // and then leaves the loop.
    EXPECT_EQ(fake.dialogs().alerts().size(), alertsBefore + (remembered ? 0 : 1)) << restarted;
    EXPECT_EQ(again->answer(), remembered && allowed) << restarted;
    if (!remembered) {
      // Answered now: the Escape case is remembered from here on.
      break;
    }
  }
  // One question may cover two kinds, but the answer is stored for each kind separately.
  for (const PermissionKind kind : flow.kinds) {
    EXPECT_EQ(permissions().answer({"https", "chat.example", 8443}, kind),
              remembered ? std::optional(allowed) : std::optional(false));
  }
  // A reply left in the queue would mean that an expected question was not asked.
  EXPECT_EQ(fake.dialogs().unusedAnswerCount(), 0);
}

// Five sets of kinds times three answers give fifteen cases.
std::vector<FlowCase> flowCases() {
  struct Kind {
    const char* name;
    std::vector<PermissionKind> kinds;
    std::string question;
  };
  const std::vector<Kind> kinds{
      {"Notifications",
       {PermissionKind::Notifications},
       "Allow chat.example to show notifications?"},
      {"Camera", {PermissionKind::Camera}, "Allow chat.example to use your camera?"},
      {"Microphone", {PermissionKind::Microphone}, "Allow chat.example to use your microphone?"},
      {"CameraAndMicrophone",
       {PermissionKind::Camera, PermissionKind::Microphone},
       "Allow chat.example to use your camera and microphone?"},
      {"Location", {PermissionKind::Location}, "Allow chat.example to know your location?"},
  };
  std::vector<FlowCase> cases;
  for (const Kind& kind : kinds) {
    // std::pair deduces const char* for the names, so the three pairs share one type in spite of
    // their different text lengths.
    for (const auto& [answer, answerName] :
         {std::pair{FirstAnswer::Allow, "Allow"}, std::pair{FirstAnswer::DontAllow, "DontAllow"},
          std::pair{FirstAnswer::Escape, "Escape"}}) {
      cases.push_back(
          {std::string(kind.name) + "_" + answerName, kind.kinds, kind.question, answer});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PermissionFlowTest, ::testing::ValuesIn(flowCases()),
                         [](const auto& param) { return param.param.name; });

TEST_F(SitePermissionsTest, ARequestWhileItsQuestionIsOpenWaitsForTheSameAnswer) {
  // Held open, the first question is still unanswered when the second request arrives. One alert
  // then settles both.
  fake.dialogs().holdNextSheetOrPanel();
  auto first = page->requestPermission({PermissionKind::Notifications});
  auto second = page->requestPermission({PermissionKind::Notifications});
  EXPECT_EQ(fake.dialogs().alerts().size(), 1u);
  fake.dialogs().completeHeldSheet(fake::buttonResponse(0));
  EXPECT_EQ(first->answer(), true);
  EXPECT_EQ(second->answer(), true);
}

// about:blank has no host to ask about or to store an answer under, so the refusal is there at
// once.
TEST_F(SitePermissionsTest, APageThatIsNoWebSiteIsRefusedWithoutAQuestion) {
  page->simulateNavigation("about:blank");
  EXPECT_EQ(page->requestPermission({PermissionKind::Camera})->answer(), false);
  EXPECT_TRUE(fake.dialogs().alerts().empty());
}

TEST_F(SitePermissionsTest, WebProcessesStartWithTheNotificationAnswers) {
  permissions().remember({"https", "chat.example", 8443}, PermissionKind::Notifications, true);
  permissions().remember({"https", "spam.example", 443}, PermissionKind::Notifications, false);
  // An allowed answer of another kind, which must not turn up in the notification lists.
  permissions().remember({"https", "maps.example", 443}, PermissionKind::Location, true);
  const platform::NotificationPermissions told = fake.webEngine().notificationPermissions();
  EXPECT_THAT(told.allowed, ::testing::ElementsAre(Site{"https", "chat.example", 8443}));
  EXPECT_THAT(told.denied, ::testing::ElementsAre(Site{"https", "spam.example", 443}));
}

TEST_F(SitePermissionsTest, AnUnreadableFileIsSetAsideAndEverySiteAsksAgain) {
  // This is well-formed JSON with a number where the scheme's text belongs, so parsing alone does
  // not reject it. It is written before restart() because the new store reads the file.
  testing::writeText(folder() / SitePermissionStore::kFileName, "{\"sites\": [{\"scheme\": 1}]}");
  restart();
  EXPECT_TRUE(permissions().sites().empty());
  std::vector<std::string> aside;
  for (const auto& entry : fs::directory_iterator(folder())) {
    // The rest of the name varies, so the prefix is matched. Exactly one such file must exist,
    // with its content unchanged.
    if (entry.path().filename().string().starts_with("site-permissions.json.unreadable-")) {
      aside.push_back(testing::readText(entry.path()));
    }
  }
  EXPECT_THAT(aside, ::testing::ElementsAre("{\"sites\": [{\"scheme\": 1}]}"));
}

// ---- notifications ----

class PageNotificationsTest : public SitePermissionsTest {
 protected:
  void allow() {
    permissions().remember({"https", "chat.example", 8443}, PermissionKind::Notifications, true);
  }
};

TEST_F(PageNotificationsTest, AnAllowedPagesNotificationReachesTheDesktopAndAClickShowsThePage) {
  allow();
  // Closed first, so that the click has to open the popover again rather than find it open.
  fake.popovers().back()->close();
  auto message = page->showNotification("New message", "Ada: are you there?");
  ASSERT_EQ(fake.notifications().posted().size(), 1u);
  const auto& posted = *fake.notifications().posted().back();
  EXPECT_EQ(posted.content.summary, "New message");
  EXPECT_EQ(posted.content.body, "Ada: are you there?");

  fake.notifications().click(0);
  EXPECT_TRUE(hub->popover().isShown());
  EXPECT_EQ(hub->popoverContent()->webView(), page);
  EXPECT_EQ(message->clickCount(), 1);
  EXPECT_FALSE(posted.closedByProgram);
}

// Closing is carried in both directions, and either way the hub drops its entry, so its count ends
// at zero.
TEST_F(PageNotificationsTest, ThePagesCloseTakesItOffTheDesktopAndTheDesktopsCloseTellsThePage) {
  allow();
  auto first = page->showNotification("One", "");
  auto second = page->showNotification("Two", "");
  first->closeFromPage();
  EXPECT_TRUE(fake.notifications().posted()[0]->closedByProgram);
  fake.notifications().closeOnDesktop(1);
  EXPECT_EQ(second->closeCount(), 1);
  EXPECT_EQ(hub->pageNotifications().shownCount(), 0u);
}

TEST_F(PageNotificationsTest, APageWhoseAnswerWasForgottenShowsNone) {
  allow();
  permissions().forget({"https", "chat.example", 8443});
  auto message = page->showNotification("New message", "");
  EXPECT_TRUE(fake.notifications().posted().empty());
  // The page is told of a close at once, so it does not take the notification for shown.
  EXPECT_EQ(message->closeCount(), 1);
}

}  // namespace
}  // namespace wrenlight
