/*
 * Checks when observers run: a post calls those of its name in registration order before it
 * returns, and an observer whose registration has ended is not called. The callbacks write to a
 * local vector or counter, which the expectations read afterwards. A registration must be kept for
 * as long as its observer should run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "model/NotificationCenter.h"
#include "model/Notifications.h"

namespace wrenlight {
namespace {

using ::testing::ElementsAre;

TEST(NotificationCenter, DeliversToObserversOfTheNameInRegistrationOrderBeforeReturning) {
  NotificationCenter center;
  std::vector<std::string> calls;
  auto first = center.addObserver(kBookmarksDidChange.name, [&] { calls.push_back("first"); });
  auto other = center.addObserver(kSettingsDidChange, [&] { calls.push_back("settings"); });
  auto second = center.addObserver(kBookmarksDidChange.name, [&] { calls.push_back("second"); });

  center.post(kBookmarksDidChange.name);
  EXPECT_THAT(calls, ElementsAre("first", "second"));
  center.post(kSettingsDidChange);
  EXPECT_THAT(calls, ElementsAre("first", "second", "settings"));
}

TEST(NotificationCenter, AnEndedRegistrationIsNeverCalled) {
  NotificationCenter center;
  int calls = 0;
  std::optional<NotificationCenter::Registration> registration =
      center.addObserver("X", [&] { ++calls; });
  center.post("X");
  // This empties the optional, so it is the registration's destructor that ends the observation.
  registration.reset();
  center.post("X");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, AnObserverMayEndAnotherRegistrationWhilePostRuns) {
  NotificationCenter center;
  std::vector<std::string> calls;
  // Declared ahead of the first observer, whose callback captures it by reference and ends it
  // before its turn in the same post.
  NotificationCenter::Registration second;
  auto first = center.addObserver("X", [&] {
    calls.push_back("first");
    second.reset();
  });
  second = center.addObserver("X", [&] { calls.push_back("second"); });
  NotificationCenter::Registration late;
  auto added = center.addObserver("Y", [&] {
    // Registered during a post: runs from the next post on.
    if (!late.active()) {
      // Without the check on active(), the second post of "Y" would replace this registration with
      // a new one.
      late = center.addObserver("Y", [&] { calls.push_back("late"); });
    }
    calls.push_back("y");
  });

  center.post("X");
  center.post("Y");
  center.post("Y");
  EXPECT_THAT(calls, ElementsAre("first", "y", "y", "late"));
}

TEST(NotificationCenter, MovedRegistrationKeepsObservingAndOutlivingTheCentreIsSafe) {
  int calls = 0;
  NotificationCenter::Registration kept;
  {
    NotificationCenter center;
    auto registration = center.addObserver("X", [&] { ++calls; });
    kept = std::move(registration);
    center.post("X");
    EXPECT_TRUE(kept.active());
  }
  // The centre is already gone, so this must neither reach into it nor call the observer.
  kept.reset();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace wrenlight
