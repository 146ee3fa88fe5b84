/*
 * Drives WebProcessWatch with made-up times, so that minutes of waiting are tested without a clock
 * or a web engine. The timing cases go through run, a small event loop that feeds the watch
 * events, answers and deadlines in time order and reports when it asked for the process to be
 * ended. The recovery cases replay shows, hides, endings and loads at time 0 and check what the
 * watch tells the view to do about a lost page. The last two tests call the watch directly to pin
 * down its deadlines and how it tells one question from another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/WebProcessWatch.h"

namespace wrenlight::platform {
namespace {

// Infinity drops out of every std::min in run and is later than any finite `until`, so a run with
// nothing left to happen stops by itself.
constexpr double kNever = std::numeric_limits<double>::infinity();

// What the page in the view does with the questions it is asked: a question asked while the
// page is stuck is never answered; any other is answered after `answerDelay` seconds.
struct PageModel {
  // The cases fill these fields by position: {25} is a page stuck from second 25 for good, {0, 5}
  // one that recovers, and {kNever, kNever, 9.5} one that is slow but never stuck.
  double stuckFrom = kNever;
  double stuckUntil = kNever;
  double answerDelay = 0;

  // The end is exclusive, so with {0, 5} a question asked at exactly 5 is answered.
  bool stuckAt(double t) const { return t >= stuckFrom && t < stuckUntil; }
};

// One thing that happens to the view at a given time.
struct Event {
  enum Kind { Show, Hide, Navigate, EngineUnresponsive, EngineResponsive, Dialog };
  double at;
  Kind kind;
};

struct TimedCase {
  const char* name;
  std::vector<Event> events;
  PageModel page;
  // The last second simulated, inclusive: an ending due exactly then still counts.
  double until;
  // When the watch ended the process, if it did.
  std::optional<double> endedAt;
};

// Runs the watch the way the view does: it calls `step` after every event and at every
// deadline the watch names, asks the page each question, and ends the process when told.
std::optional<double> run(const TimedCase& c) {
  WebProcessWatch watch;
  std::vector<Event> events = c.events;
  std::sort(events.begin(), events.end(),
            [](const Event& a, const Event& b) { return a.at < b.at; });
  // Question numbers keyed by the time their answer is due, so begin() is the next to arrive. A
  // multimap allows several answers at the same time.
  std::multimap<double, std::uint64_t> answers;
  size_t next = 0;
  double now = 0;
  while (true) {
    double upcoming = kNever;
    if (next < events.size()) {
      upcoming = events[next].at;
    }
    if (!answers.empty()) {
      upcoming = std::min(upcoming, answers.begin()->first);
    }
    // A deadline may already have passed when it is read; taking at least `now` keeps the
    // simulated time from running backwards.
    if (std::optional<double> deadline = watch.nextDeadline()) {
      upcoming = std::min(upcoming, std::max(*deadline, now));
    }
    if (upcoming > c.until) {
      return std::nullopt;
    }
    now = upcoming;
    // One event or one answer is handled per turn, events first when both are due. Others due at
    // the same time follow in the next turns, with `now` unchanged, so the watch is stepped after
    // each one. When neither is due, a deadline caused the turn and only the stepping below is
    // needed.
    if (next < events.size() && events[next].at <= now) {
      switch (events[next].kind) {
        case Event::Show:
          watch.viewShown();
          break;
        case Event::Hide:
          watch.viewHidden(now);
          break;
        case Event::Navigate:
          watch.pageChanged(now);
          break;
        case Event::EngineUnresponsive:
          watch.engineReportedResponsive(false, now);
          break;
        case Event::EngineResponsive:
          watch.engineReportedResponsive(true, now);
          break;
        case Event::Dialog:
          watch.dialogOpened();
          break;
      }
      ++next;
    } else if (!answers.empty() && answers.begin()->first <= now) {
      watch.probeAnswered(answers.begin()->second, now);
      answers.erase(answers.begin());
    }
    // Stepping goes on until the watch has nothing more to ask for, because one call returns one
    // action.
    for (WebProcessWatch::Step step = watch.step(now); step != WebProcessWatch::Step::None;
         step = watch.step(now)) {
      if (step == WebProcessWatch::Step::EndProcess) {
        watch.processEnded(WebProcessEnd::Unresponsive);
        return now;
      }
      // Whether the page is stuck is judged when the question is asked. A stuck page gets no entry
      // in `answers`, so its question stays outstanding until the watch gives up on it or drops
      // it.
      if (!c.page.stuckAt(now)) {
        answers.emplace(now + c.page.answerDelay, *watch.outstandingProbe());
      }
    }
  }
}

void PrintTo(const TimedCase& c, std::ostream* out) {
  *out << c.name;
}

class WebProcessWatchTimingTest : public testing::TestWithParam<TimedCase> {};

TEST_P(WebProcessWatchTimingTest, EndsOnlyAPageThatStaysSilentWhileHidden) {
  const TimedCase& c = GetParam();
  const std::optional<double> ended = run(c);
  // This has to be an ASSERT: the comparison below dereferences both optionals, which is valid
  // only if both hold a time. A printed -1 means that the process was not ended.
  ASSERT_EQ(ended.has_value(), c.endedAt.has_value()) << (ended ? *ended : -1);
  if (ended) {
    EXPECT_DOUBLE_EQ(*ended, *c.endedAt);
  }
}

using E = Event;
// The expected times follow from two spans of 10 seconds: the wait between questions and the grace
// period for an answer. A page stuck from 25 answers at 0, 10 and 20, leaves the question of 30
// open and is ended at 40. A page loaded at 30 while hidden is first asked at 40 and ended at 50.
// Hiding restarts the grace period, so a view shown at 5 and hidden again at 8 gives 18.
const TimedCase kTimedCases[] = {
    {"HiddenSpinningPageEndsAGracePeriodAfterItWasHidden",
     {{0, E::Navigate}, {0, E::Hide}},
     {0},
     100,
     10},
    {"ShownSpinningPageIsLeftToTheUser",
     {{0, E::Navigate}, {0, E::Show}, {5, E::EngineUnresponsive}},
     {1},
     600,
     std::nullopt},
    {"ShownSpinningPageEndsAGracePeriodAfterTheViewCloses",
     {{0, E::Navigate}, {0, E::Show}, {30, E::Hide}},
     {1},
     100,
     40},
    {"EngineReportFromWhileShownCountsFromTheHiding",
     {{0, E::Navigate}, {0, E::Show}, {5, E::EngineUnresponsive}, {20, E::Hide}},
     {1},
     100,
     30},
    {"HiddenPageThatAnswersIsNeverEnded", {{0, E::Navigate}, {0, E::Hide}}, {}, 3600, std::nullopt},
    {"PageThatStartsSpinningLaterIsEndedAfterItsFirstUnansweredQuestion",
     {{0, E::Navigate}, {0, E::Hide}},
     {25},
     200,
     40},
    {"BusyPageThatAnswersWithinTheGracePeriodStays",
     {{0, E::Navigate}, {0, E::Hide}},
     {kNever, kNever, 9.5},
     600,
     std::nullopt},
    {"BusyPageThatAnswersAfterTheGracePeriodIsEnded",
     {{0, E::Navigate}, {0, E::Hide}},
     {kNever, kNever, 12},
     600,
     10},
    {"ReopeningWithinTheGracePeriodStartsItAgain",
     {{0, E::Navigate}, {0, E::Hide}, {5, E::Show}, {8, E::Hide}},
     {0},
     100,
     18},
    {"PageWaitingOnItsDialogIsNotEndedUntilTheUserHasSeenIt",
     // The engine's own check reports the waiting page unresponsive too.
     {{0, E::Navigate},
      {0, E::Hide},
      {3, E::Dialog},
      {30, E::EngineUnresponsive},
      {50, E::Show},
      {60, E::Hide}},
     {3},
     200,
     70},
    {"AnswerOutweighsAnOlderEngineReport",
     {{0, E::Navigate}, {0, E::Hide}, {1, E::EngineUnresponsive}},
     {},
     600,
     std::nullopt},
    {"EngineReportAloneEndsAHiddenPage",
     {{0, E::Navigate}, {0, E::Show}, {2, E::EngineUnresponsive}, {4, E::Hide}},
     {3},
     100,
     14},
    {"EngineRecoveringBeforeTheGracePeriodKeepsThePage",
     {{0, E::Navigate},
      {0, E::Show},
      {2, E::EngineUnresponsive},
      {4, E::Hide},
      {6, E::EngineResponsive}},
     {kNever, kNever, 0},
     600,
     std::nullopt},
    {"NavigationForgetsAQuestionLeftWithTheOldPage",
     {{0, E::Navigate}, {0, E::Hide}, {5, E::Navigate}},
     {0, 5},
     600,
     std::nullopt},
    {"NavigationWhileHiddenGivesTheNewPageAnIntervalFirst",
     {{0, E::Navigate}, {0, E::Hide}, {30, E::Navigate}},
     {30},
     200,
     50},
    {"ViewWithoutAPageAsksNothing", {{0, E::Hide}}, {0}, 600, std::nullopt},
};

// GoogleTest accepts only letters, digits and underscores in generated test names, and they must
// be unique within the suite; the case names have to keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, WebProcessWatchTimingTest, testing::ValuesIn(kTimedCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- coming back after an ending ----

struct RecoveryStep {
  // End and EndReason differ in the reason they report, and End also checks that the page is gone.
  // Load stands for a load that was asked for and calls loadRequested first; Reloaded calls only
  // pageChanged, so it does not clear the memory of an earlier ending.
  enum Kind { Show, Hide, End, EndReason, Load, Reloaded };
  Kind kind;
  // For Show and End: what the watch answers.
  PageRecovery expected = PageRecovery::None;
};

struct RecoveryCase {
  const char* name;
  std::vector<RecoveryStep> steps;
};

void PrintTo(const RecoveryCase& c, std::ostream* out) {
  *out << c.name;
}

class WebProcessWatchRecoveryTest : public testing::TestWithParam<RecoveryCase> {};

TEST_P(WebProcessWatchRecoveryTest, ReloadsOnceAndThenLetsTheUserDecide) {
  WebProcessWatch watch;
  // The watch starts out with a page, since an ending is only of interest when there was one to
  // lose. All times are 0 because no step here depends on the clock.
  watch.pageChanged(0);
  int index = 0;
  for (const RecoveryStep& step : GetParam().steps) {
    // Adds the position of the step to failure messages, as the same kind of step occurs several
    // times in a case.
    SCOPED_TRACE(index++);
    switch (step.kind) {
      case RecoveryStep::Show:
        EXPECT_EQ(watch.viewShown(), step.expected);
        break;
      case RecoveryStep::Hide:
        watch.viewHidden(0);
        break;
      case RecoveryStep::End:
        EXPECT_EQ(watch.processEnded(WebProcessEnd::Unresponsive), step.expected);
        EXPECT_FALSE(watch.hasPage());
        break;
      case RecoveryStep::EndReason:
        EXPECT_EQ(watch.processEnded(WebProcessEnd::MemoryLimit), step.expected);
        break;
      case RecoveryStep::Load:
        watch.loadRequested();
        watch.pageChanged(0);
        break;
      case RecoveryStep::Reloaded:
        // The reload or the message the view loaded after an ending.
        watch.pageChanged(0);
        break;
    }
  }
}

using R = RecoveryStep;
// An ending while hidden yields None at once, and the next Show says what to do: Reload the first
// time, ShowMessage for later endings until a Load comes between. An ending while shown is
// answered by processEnded itself, so the Show after it has nothing left to report.
const RecoveryCase kRecoveryCases[] = {
    {"EndedWhileHiddenReloadsWhenShown",
     {{R::Hide}, {R::End}, {R::Show, PageRecovery::Reload}, {R::Reloaded}, {R::Hide}, {R::Show}}},
    {"EndedAgainAfterTheReloadShowsTheMessage",
     {{R::Hide},
      {R::End},
      {R::Show, PageRecovery::Reload},
      {R::Reloaded},
      {R::Hide},
      {R::End},
      {R::Show, PageRecovery::ShowMessage},
      {R::Reloaded},
      {R::Hide},
      {R::End},
      {R::Show, PageRecovery::ShowMessage}}},
    {"LoadByTheUserMakesTheNextEndingAFirstOneAgain",
     {{R::Hide},
      {R::End},
      {R::Show, PageRecovery::Reload},
      {R::Reloaded},
      {R::Hide},
      {R::End},
      {R::Show, PageRecovery::ShowMessage},
      {R::Load},
      {R::Hide},
      {R::End},
      {R::Show, PageRecovery::Reload}}},
    {"EndedWhileShownShowsTheMessageAtOnceAndNothingLater",
     {{R::Show}, {R::EndReason, PageRecovery::ShowMessage}, {R::Hide}, {R::Show}}},
    {"LoadBeforeTheViewIsShownNeedsNoRecovery", {{R::Hide}, {R::End}, {R::Load}, {R::Show}}},
    {"CrashWhileHiddenReloadsLikeAnyEnding",
     {{R::Hide}, {R::EndReason}, {R::Show, PageRecovery::Reload}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WebProcessWatchRecoveryTest, testing::ValuesIn(kRecoveryCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WebProcessWatch, AsksNothingOfAnEndedPageUntilItHasOneAgain) {
  WebProcessWatch watch;
  watch.pageChanged(0);
  watch.viewHidden(0);
  ASSERT_EQ(watch.step(0), WebProcessWatch::Step::Probe);
  watch.processEnded(WebProcessEnd::Crashed);
  EXPECT_EQ(watch.pendingEnd(), WebProcessEnd::Crashed);
  // The ending also drops the question asked at 0. Were it kept, its grace period would run out at
  // 10 and the step at 100 would end a process that is already gone.
  EXPECT_EQ(watch.nextDeadline(), std::nullopt);
  EXPECT_EQ(watch.step(100), WebProcessWatch::Step::None);
  watch.pageChanged(100);
  EXPECT_EQ(watch.pendingEnd(), std::nullopt);
  // The new page gets an interval to start before it is asked.
  EXPECT_EQ(watch.step(100), WebProcessWatch::Step::None);
  EXPECT_EQ(watch.nextDeadline(), 110);
  EXPECT_EQ(watch.step(110), WebProcessWatch::Step::Probe);
}

TEST(WebProcessWatch, IgnoresTheAnswerToAQuestionItGaveUpOn) {
  WebProcessWatch watch;
  watch.pageChanged(0);
  watch.viewHidden(0);
  ASSERT_EQ(watch.step(0), WebProcessWatch::Step::Probe);
  const std::uint64_t old = *watch.outstandingProbe();
  // The page change abandons the first question and starts a new interval, so the next one is due
  // at 1 + 10 = 11.
  watch.pageChanged(1);
  ASSERT_EQ(watch.step(11), WebProcessWatch::Step::Probe);
  const std::uint64_t current = *watch.outstandingProbe();
  ASSERT_NE(old, current);
  // The late answer carries the old number and must leave the current question open. That question
  // was asked at 11, so 20 is still within its grace period and 21 is the end of it.
  watch.probeAnswered(old, 12);
  EXPECT_EQ(watch.outstandingProbe(), current);
  EXPECT_EQ(watch.step(20), WebProcessWatch::Step::None);
  EXPECT_EQ(watch.step(21), WebProcessWatch::Step::EndProcess);
}

}  // namespace
}  // namespace wrenlight::platform
