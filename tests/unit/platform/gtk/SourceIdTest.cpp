// The owner of a GLib source, with GLib's main loop turned by the test. Sources need no
// display, so these run with the other headless tests.

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "platform/gtk/GObjectPtr.h"

namespace wrenlight::gtk {
namespace {

// What happened to one source: how often its callback ran, whether GLib let go of its data.
struct Record {
  int ran = 0;
  int destroyed = 0;
  // Forgotten by the callback, which ends the source.
  SourceId* owner = nullptr;
};

gboolean runOnce(gpointer data) {
  auto* record = static_cast<Record*>(data);
  ++record->ran;
  if (record->owner) {
    record->owner->forget();
  }
  return G_SOURCE_REMOVE;
}

void noteDestroyed(gpointer data) {
  ++static_cast<Record*>(data)->destroyed;
}

// Long enough never to fire while a test runs: these timeouts are only ever removed.
constexpr guint kNeverMilliseconds = 10 * 60 * 1000;

// Runs every source that is ready now.
void turnMainLoop() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Counts GLib's complaints, among them the one about removing a source it no longer knows.
class SourceIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_ = g_log_set_handler(
        "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) {
          ++*static_cast<int*>(count);
        },
        &complaints_);
  }
  void TearDown() override { g_log_remove_handler("GLib", handler_); }

  int complaints_ = 0;

 private:
  guint handler_ = 0;
};

TEST_F(SourceIdTest, ACallbackThatEndsItsSourceLeavesNothingToRemove) {
  Record record;
  {
    SourceId source;
    record.owner = &source;
    source.startIdle(runOnce, &record, G_PRIORITY_DEFAULT_IDLE, noteDestroyed);
    turnMainLoop();
    EXPECT_FALSE(source);
    source.reset();
  }
  turnMainLoop();
  EXPECT_EQ(record.ran, 1);
  EXPECT_EQ(record.destroyed, 1);
  EXPECT_EQ(complaints_, 0);
}

TEST_F(SourceIdTest, MovingHandsTheSourceOnAndLeavesTheOldOwnerEmpty) {
  Record record;
  auto first = std::make_unique<SourceId>();
  first->startTimeout(kNeverMilliseconds, runOnce, &record, G_PRIORITY_DEFAULT, noteDestroyed);
  const guint id = first->get();
  SourceId second(std::move(*first));
  EXPECT_FALSE(*first);
  first.reset();
  EXPECT_EQ(record.destroyed, 0);
  EXPECT_EQ(second.get(), id);
  second.reset();
  EXPECT_EQ(record.destroyed, 1);
  EXPECT_EQ(g_main_context_find_source_by_id(nullptr, id), nullptr);
  EXPECT_EQ(complaints_, 0);
}

// One way an owner lets go of a source it holds.
struct Ending {
  const char* name;
  void (*end)(std::unique_ptr<SourceId>& owner);
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
  return out << ending.name;
}

class SourceIdEndingTest : public SourceIdTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(SourceIdEndingTest, RemovesTheSourceSoItsCallbackNeverRuns) {
  for (const bool idle : {true, false}) {
    SCOPED_TRACE(idle ? "an idle" : "a timeout");
    Record record;
    auto owner = std::make_unique<SourceId>();
    if (idle) {
      owner->startIdle(runOnce, &record, G_PRIORITY_DEFAULT_IDLE, noteDestroyed);
    } else {
      owner->startTimeout(kNeverMilliseconds, runOnce, &record, G_PRIORITY_DEFAULT, noteDestroyed);
    }
    const guint id = owner->get();
    GetParam().end(owner);
    EXPECT_EQ(record.destroyed, 1);
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, id), nullptr);
    turnMainLoop();
    EXPECT_EQ(record.ran, 0);
    owner.reset();
    EXPECT_EQ(complaints_, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SourceIdEndingTest,
    ::testing::Values(Ending{"GoingAway", [](std::unique_ptr<SourceId>& owner) { owner.reset(); }},
                      Ending{"Reset", [](std::unique_ptr<SourceId>& owner) { owner->reset(); }},
                      Ending{"StartingAnotherInItsPlace",
                             [](std::unique_ptr<SourceId>& owner) {
                               owner->startTimeout(
                                   kNeverMilliseconds, [](gpointer) { return G_SOURCE_REMOVE; },
                                   nullptr);
                             }},
                      Ending{"AnotherMovedOverIt",
                             [](std::unique_ptr<SourceId>& owner) { *owner = SourceId(); }}),
    [](const ::testing::TestParamInfo<Ending>& shown) { return std::string(shown.param.name); });

}  // namespace
}  // namespace wrenlight::gtk
