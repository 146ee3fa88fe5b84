/*
 * Checks the fakes themselves, so that tests built on them can rely on their order of events,
 * their answers and their failures. Most cases drive one fake and compare a list of recorded
 * strings, which shows order as well as content. Where a fake is meant to report misuse,
 * `EXPECT_NONFATAL_FAILURE` catches the failure it raises and checks its text. Handles for timers,
 * observations and file watches are kept in locals because dropping one ends what it stands for,
 * and several cases drop one on purpose.
 */
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/fake/FakePlatform.h"
#include "tests/fake/MenuSearch.h"
#include "tests/fake/ViewSearch.h"

namespace wrenlight::fake {
namespace {

using ::testing::ElementsAre;

TEST(FakeApplicationTest, RunsPostedTasksAndTimersInTimeOrder) {
  FakeApplication app;
  std::vector<std::string> order;
  // Makes a callback that records its label with the fake clock's time at the moment it runs, not
  // when it was made. `std::to_string` gives six decimals, hence `@1.000000`.
  auto note = [&](std::string what) {
    return [&order, &app, what] { order.push_back(what + "@" + std::to_string(app.now())); };
  };

  app.postToMainQueue([&] {
    order.push_back("task");
    app.postToMainQueue(note("task-posted"));
  });
  // The count is 2 because a task posted by a running task is run in the same call.
  EXPECT_EQ(app.runPendingTasks(), 2);

  auto late = app.scheduleTimer(2, note("late"));
  auto early = app.scheduleTimer(1, [&] {
    order.push_back("early");
    app.postToMainQueue(note("early-posted"));
  });
  auto sameTime = app.scheduleTimer(1, note("same-time"));
  auto cancelled = app.scheduleTimer(0.5, note("cancelled"));
  cancelled->invalidate();
  app.scheduleTimer(0.5, note("dropped"));  // the returned timer dies at once
  app.postToMainQueue(note("before-time-moves"));
  // Live are `late`, `early` and `sameTime`. `cancelled` was invalidated, and the timer whose
  // handle was not kept is gone.
  EXPECT_EQ(app.liveTimerCount(), 3);

  // The waiting task runs at time 0, before the clock moves. At 1 `early` fires, and the task it
  // posts runs before the other timer due at 1. The clock then stops at 1.5, short of `late`.
  app.advance(1.5);
  EXPECT_FALSE(early->isValid());
  EXPECT_TRUE(late->isValid());
  app.advance(1);

  // Drops `task` and `task-posted`, the two entries from the first run.
  order.erase(order.begin(), order.begin() + 2);
  EXPECT_THAT(order, ElementsAre("before-time-moves@0.000000", "early", "early-posted@1.000000",
                                 "same-time@1.000000", "late@2.000000"));
  EXPECT_DOUBLE_EQ(app.now(), 2.5);
  EXPECT_EQ(app.liveTimerCount(), 0);
}

TEST(FakeWebViewTest, HistoryBehavesLikeABrowser) {
  FakeWebView web;
  std::vector<std::string> events;
  // The observations last only as long as the returned handles, so both are held in locals.
  auto urlObservation = web.observeURL([&] { events.push_back("url " + web.url().value_or("")); });
  auto loadingObservation =
      web.observeLoading([&] { events.push_back(web.isLoading() ? "loading" : "loaded"); });
  web.setNavigationFinishedHandler([&] { events.push_back("finished"); });

  web.simulateNavigation("https://a.test/");
  EXPECT_THAT(events, ElementsAre("loading", "url https://a.test/", "loaded", "finished"));
  web.simulateNavigation("https://b.test/");
  web.simulateNavigation("https://c.test/");
  // From c, two steps back pass b and reach a, the start of the history.
  web.goBack();
  web.goBack();
  EXPECT_EQ(web.url(), "https://a.test/");
  EXPECT_FALSE(web.canGoBack());
  EXPECT_TRUE(web.canGoForward());
  web.goBack();  // nothing to go back to: counted only
  // Three calls were made, though only two of them moved.
  EXPECT_EQ(web.backCount(), 3);
  web.goForward();
  EXPECT_EQ(web.url(), "https://b.test/");

  // A new page from the middle of the history drops the forward entries.
  web.simulateNavigation("https://d.test/");
  EXPECT_THAT(web.history(), ElementsAre("https://a.test/", "https://b.test/", "https://d.test/"));
  EXPECT_FALSE(web.canGoForward());

  // Dropping the handle ends the URL observation and leaves the loading one in place. The list
  // staying empty also shows that `reportURL` raises no loading or finished event.
  urlObservation.reset();
  events.clear();
  web.reportURL("https://e.test/");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(web.urlObserverCount(), 0);
  EXPECT_EQ(web.loadingObserverCount(), 1);
}

// Keeps each view the table offers for reuse, so a test can tell a first request, which offers
// null, from a later one. It holds `FakeWidgets` by reference, so the widgets must outlive it.
class RecordingDataSource : public platform::TableDataSource {
 public:
  explicit RecordingDataSource(FakeWidgets& widgets) : widgets_(widgets) {}
  int numberOfRows() override { return rows; }
  std::shared_ptr<platform::View> viewForCell(std::string_view, int row,
                                              std::shared_ptr<platform::View> reusable) override {
    reused.push_back(reusable);
    // Casting a null pointer gives null, so one check covers both no view to reuse and a view that
    // is not a label.
    auto label = std::dynamic_pointer_cast<platform::Label>(reusable);
    if (!label) {
      label = widgets_.makeLabel();
    }
    label->setText("row " + std::to_string(row));
    return label;
  }

  int rows = 3;
  std::vector<std::shared_ptr<platform::View>> reused;

 private:
  FakeWidgets& widgets_;
};

TEST(FakeTableTest, ReusesTheCellsItMadeAndDoubleClicksSelect) {
  FakeWidgets widgets;
  auto source = std::make_shared<RecordingDataSource>(widgets);
  FakeTable table;
  table.addColumn("title", "Title", 200);
  table.setDataSource(source);
  int doubleClicks = 0;
  table.setDoubleClickHandler([&] { ++doubleClicks; });

  // The first request for a cell offers nothing to reuse. The second offers the label made before,
  // and the source hands the same one back.
  auto first = table.cell("title", 1);
  auto again = table.cell("title", 1);
  EXPECT_EQ(source->reused.at(0), nullptr);
  EXPECT_EQ(source->reused.at(1), first);
  EXPECT_EQ(again, first);
  EXPECT_EQ(table.rowForView(*first), 1);
  EXPECT_NE(findView<FakeLabel>(table.children().front(), withText("row 1")), nullptr);

  EXPECT_TRUE(table.doubleClick(2));
  EXPECT_EQ(table.selectedRow(), 2);
  EXPECT_EQ(doubleClicks, 1);

  // With one row left, row 2 can no longer be selected, and the cell of row 1 no longer belongs to
  // a row.
  source->rows = 1;
  table.reloadData();
  EXPECT_EQ(table.selectedRow(), -1);
  EXPECT_EQ(table.rowForView(*first), -1);
  // A row out of range quietly gives null, while an unknown column is reported as a test failure.
  EXPECT_EQ(table.cell("title", 1), nullptr);
  EXPECT_NONFATAL_FAILURE(table.cell("url", 0), "no column");
}

TEST(MenuSearchTest, FindsAndChoosesByTitlePath) {
  FakeStatusBar bar;
  auto item = std::dynamic_pointer_cast<FakeStatusItem>(bar.makeStatusItem("main"));
  std::vector<std::string> chosen;
  platform::Menu menu;
  platform::MenuItem youtube;
  youtube.title = "Youtube";
  platform::MenuItem open;
  open.title = "Open in System Browser";
  // Rebuilding the menu while its entry runs must be safe.
  open.action = [&, object = std::string("yt")] {
    item->setMenu(platform::Menu{});
    chosen.push_back(object);
  };
  // This copies the entry, so its title and action have to be set first. The same goes for adding
  // `youtube` to the menu below.
  youtube.submenu.push_back(open);
  menu.push_back(youtube);
  menu.push_back(platform::MenuItem::separator());
  platform::MenuItem quit;
  quit.title = "Quit";
  menu.push_back(quit);
  item->setMenu(menu);

  EXPECT_THAT(titles(*item->menu()), ElementsAre("Youtube", "---", "Quit"));
  EXPECT_NE(findItem(menu, {"Youtube", "Open in System Browser"}), nullptr);
  // A path starts at the top level, so an entry inside a submenu is not found by its own title
  // alone.
  EXPECT_EQ(findItem(menu, {"Open in System Browser"}), nullptr);
  EXPECT_TRUE(item->click());
  EXPECT_EQ(item->menuOpenCount(), 1);
  EXPECT_TRUE(item->choose({"Youtube", "Open in System Browser"}));
  EXPECT_THAT(chosen, ElementsAre("yt"));
  // The item's menu is empty by now, so these two use the local `menu`, which still has its
  // entries. "Quit" exists but was given no action; "Missing" does not exist, and the message
  // differs.
  EXPECT_NONFATAL_FAILURE(choose(menu, {"Quit"}), "cannot be chosen");
  EXPECT_NONFATAL_FAILURE(choose(menu, {"Youtube", "Missing"}), "no menu entry");
}

TEST(FakeWindowTest, ViewsKnowTheWindowTheyAreIn) {
  FakePlatform fake;
  // The platform returns the interface type; the cast reaches the fake's own methods, such as
  // `userCloses`.
  auto window = std::dynamic_pointer_cast<FakeWindow>(
      fake.makeWindow({{100, 100}, {300, 200}}, platform::WindowStyle{}));
  auto stack = fake.widgets().makeStack(platform::Orientation::Vertical);
  auto button = fake.widgets().makeButton("Import");
  button->setImage(fake.images().symbol(platform::Symbol::PinFilled));
  stack->addArrangedView(button);
  stack->setFrameSize({400, 250});

  window->setContent(stack);
  EXPECT_EQ(button->window(), window.get());
  // The window takes the stack's 400 by 250 in place of the 300 by 200 it was made with. The frame
  // adds 28 to the height, 250 + 28 = 278, and starts 28 before the content's y, 100 - 28 = 72.
  EXPECT_EQ(window->frame(), (platform::Rect{{100, 72}, {400, 278}}));
  window->setContentSize({500, 300});
  // Sizing goes both ways: content sets the window's size when it is put in, and the window then
  // resizes its content.
  EXPECT_EQ(stack->frameSize(), (platform::Size{500, 300}));
  auto* found = findView<FakeButton>(window->content(), withTitle("Import"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->imageDescription(), "symbol PinFilled");

  // A view shows in one place at a time: into the popover, out of the window.
  auto popover = std::dynamic_pointer_cast<FakePopover>(fake.makePopover());
  popover->setContent(stack);
  EXPECT_EQ(window->content(), nullptr);
  EXPECT_EQ(button->window(), nullptr);
  EXPECT_EQ(FakeView::from(button)->popover(), popover.get());

  int willClose = 0;
  window->setWillCloseHandler([&] { ++willClose; });
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->userCloses());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(willClose, 1);
}

TEST(FakeDialogsTest, AnswersFromTheScriptAndFailsWithoutOne) {
  FakePlatform fake;
  auto field = fake.widgets().makeTextField();
  // The same field is passed twice, for the last two members of the alert; the callback below
  // reaches it as `accessoryView`.
  platform::Alert alert{"Rename", "",   {"Save", "Cancel"}, platform::AlertStyle::Warning,
                        field,    field};
  // The callback acts as the user before the button is pressed: it types into the field, and only
  // then is "Save" answered.
  fake.dialogs().answerNextAlertWith("Save", [](const platform::Alert& shown) {
    dynamic_cast<FakeTextField&>(*shown.accessoryView).typeText("New name");
  });
  auto window = fake.makeWindow({}, {});
  int response = 0;
  fake.dialogs().beginSheet(alert, *window, [&](int answer) { response = answer; });
  EXPECT_EQ(response, buttonResponse(0));
  EXPECT_EQ(field->text(), "New name");
  EXPECT_EQ(fake.dialogs().alerts().at(0).parent, window.get());

  fake.dialogs().holdNextSheetOrPanel();
  // Starts as a text that is neither a chosen path nor an empty optional, so the check below
  // proves that the held panel has not called back at all.
  std::optional<std::string> path = "unset";
  fake.dialogs().runOpenPanel({}, [&](std::optional<std::string> chosen) { path = chosen; });
  EXPECT_EQ(path, "unset");
  fake.dialogs().completeHeldPanel("/tmp/b.json");
  EXPECT_EQ(path, "/tmp/b.json");

  int modal = 0;
  // Without a script the fake reports a failure but still answers with the first button, so the
  // code waiting for an answer goes on.
  EXPECT_NONFATAL_FAILURE(fake.dialogs().beginAlert(alert, [&](int answer) { modal = answer; }),
                          "no scripted answer");
  EXPECT_EQ(modal, platform::kFirstButtonResponse);
}

TEST(FakeDialogsTest, AnAlertShownWhileAnotherIsBeingAnsweredGetsItsOwnAnswer) {
  FakePlatform fake;
  std::vector<std::string> answers;
  const auto alert = [](std::string message, std::vector<std::string> buttons) {
    platform::Alert made;
    made.message = std::move(message);
    made.buttons = std::move(buttons);
    return made;
  };
  const auto record = [&](std::string name) {
    return [&answers, name](int response) {
      answers.push_back(name + " " + std::to_string(response));
    };
  };
  // The inner alert is scripted and shown from within the outer one's callback, so its answer
  // arrives first. "Fine" is button 0 and gives 1000; "No" is button 1 and gives 1001.
  fake.dialogs().answerNextAlertWith("No", [&](const platform::Alert&) {
    fake.dialogs().answerNextAlertWith("Fine");
    fake.dialogs().beginAlert(alert("Inner", {"Fine"}), record("Inner"));
  });
  fake.dialogs().beginAlert(alert("Outer", {"Yes", "No"}), record("Outer"));
  EXPECT_THAT(answers, ElementsAre("Inner 1000", "Outer 1001"));
  // The alerts are listed in the order they were shown, not answered: the outer one is at 0
  // although it finished last. Each entry must hold its own response even though the list grew in
  // between.
  EXPECT_EQ(fake.dialogs().alerts().at(0).response, buttonResponse(1));
  EXPECT_EQ(fake.dialogs().alerts().at(1).response, buttonResponse(0));
}

TEST(FakeHttpClientTest, CompletesWhatTheTestSaysButRefusesBodiesBeyondTheRequestsCap) {
  FakeHttpClient http;
  std::vector<std::string> answers;
  // Writes out both body and error, so a refused body shows as missing and not just as accompanied
  // by an error.
  const auto record = [&](const platform::HttpResponse& response) {
    answers.push_back(response.body.value_or("<no body>") + " / " +
                      response.error.value_or("<no error>"));
  };
  platform::HttpRequest small;
  small.url = "https://a.test/small";
  small.maximumBytes = 4;
  platform::HttpRequest usual;
  usual.url = "https://a.test/usual";
  EXPECT_EQ(usual.maximumBytes, platform::HttpRequest::kDefaultMaximumBytes);
  http.fetch(small, record);
  http.fetch(usual, record);
  http.fetch(small, record);
  EXPECT_EQ(http.pendingIndex("https://a.test/usual"), 1);
  EXPECT_EQ(http.pendingIndex("https://a.test/none"), -1);

  // Answers the middle request first, which leaves the two small ones at 0 and 1. After the next
  // answer the last one moves to 0, so index 0 is used twice for different requests.
  http.complete(http.pendingIndex("https://a.test/usual"), FakeHttpClient::ok("0123456789"));
  http.complete(0, FakeHttpClient::ok("1234"));
  http.complete(0, FakeHttpClient::ok("12345"));
  EXPECT_THAT(answers, ElementsAre("0123456789 / <no error>", "1234 / <no error>",
                                   "<no body> / the response is larger than 4 bytes"));
  EXPECT_EQ(http.pendingCount(), 0);
  // Answering empties the pending list but not the record of requests made.
  EXPECT_EQ(http.requests().size(), 3u);
  EXPECT_NONFATAL_FAILURE(http.complete(0, FakeHttpClient::failure("late")), "no pending request");
}

TEST(FakeNotificationsTest, RecordsWhatThePlatformWasAskedToShowInOrder) {
  FakePlatform fake;
  // Calls go through the interface, as the program makes them, while the results are read from the
  // fake.
  platform::Platform& platform = fake;
  platform.notifications().show("Saved", "All is well");
  platform.notifications().show("Not saved", "The disk is full");
  EXPECT_THAT(fake.notifications().shown(),
              ElementsAre(FakeNotification{"Saved", "All is well"},
                          FakeNotification{"Not saved", "The disk is full"}));
}

TEST(FakeFileWatchesTest, AChangeReachesTheWatchesOnThatFileThatAreStillThere) {
  FakePlatform fake;
  platform::Platform& platform = fake;
  std::vector<std::string> calls;
  // Declared before the first watch because that watch's callback captures it by reference, and it
  // is filled in only afterwards.
  std::unique_ptr<platform::FileWatch> second;
  auto first = platform.watchFile("/data/a.json", [&] {
    calls.push_back("first");
    second.reset();  // ends the other watch on the same file before its turn
  });
  second = platform.watchFile("/data/a.json", [&] { calls.push_back("second"); });
  auto other = platform.watchFile("/data/b.json", [&] { calls.push_back("other"); });
  // One entry per watch, not per file, so a file watched twice is listed twice.
  EXPECT_THAT(fake.fileWatches().watchedFiles(),
              ElementsAre("/data/a.json", "/data/a.json", "/data/b.json"));

  // Two watches are on the file when it changes, but the first callback ends the second watch, so
  // one callback runs and the count is 1.
  EXPECT_EQ(fake.fileWatches().fireFileChanged("/data/a.json"), 1);
  EXPECT_THAT(calls, ElementsAre("first"));
  EXPECT_THAT(fake.fileWatches().watchedFiles(), ElementsAre("/data/a.json", "/data/b.json"));

  first.reset();
  // No watch is left on this file, so nothing is called, while the watch on the other file still
  // works.
  EXPECT_EQ(fake.fileWatches().fireFileChanged("/data/a.json"), 0);
  EXPECT_EQ(fake.fileWatches().fireFileChanged("/data/b.json"), 1);
  EXPECT_THAT(calls, ElementsAre("first", "other"));
}

}  // namespace
}  // namespace wrenlight::fake
