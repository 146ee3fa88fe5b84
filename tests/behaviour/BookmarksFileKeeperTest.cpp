/*
 * Checks how a bookmark store, the file it saves to and the keeper that links them behave when
 * another program rewrites the file or a save fails. A test builds the store first and the keeper
 * on top of it, then replaces the file from outside or makes one step of saving fail. Timers run
 * on the fake application's clock, so a wait passes only through advance(). The outcome is read
 * back from the file, the store, the menu and the notifications. An injected failure stays in
 * force until failAt(Step::None, 0) lifts it.
 */
#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "model/BookmarkCodec.h"
#include "persistence/BookmarksFileKeeper.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/MenuSearch.h"
#include "tray/StatusBarController.h"

namespace wrenlight {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Step = testing::FaultyFileSystem::Step;

class BookmarksFileKeeperTest : public testing::ControllerTest {
 protected:
  void start(const std::vector<Bookmark>& bookmarks) {
    // The store has to be there first, because the two objects below are created around it.
    startStore(bookmarks);
    controller_ = StatusBarController::create(fake, store(), notifications);
    keeper_ = BookmarksFileKeeper::create(fake, store(), notifications);
  }

  fs::path file() const { return folder() / "bookmarks.json"; }
  // Another program replaces the file as sync tools do (a new file renamed over it), and the
  // watch reports it.
  void changeFromOutside(const std::string& bytes) {
    // Written in the same folder, so that the rename swaps the whole file in one step.
    testing::writeText(folder() / ".elsewhere", bytes);
    fs::rename(folder() / ".elsewhere", file());
    // Exactly one watch must answer. A failed ASSERT ends only this helper; the calling test goes
    // on.
    ASSERT_EQ(fake.fileWatches().fireFileChanged(file()), 1);
  }
  std::vector<std::string> menuTitles() {
    return fake::titles(*fake.statusBar().item("wrenlight")->menu());
  }
  std::vector<std::string> setAside() const {
    std::vector<std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder())) {
      if (entry.path().filename().string().starts_with("bookmarks.json.unreadable-")) {
        // Contents are collected rather than names, since the tests fix only the start of the
        // name. Directory order is unspecified, so comparing several entries would need a matcher
        // that ignores order.
        contents.push_back(testing::readText(entry.path()));
      }
    }
    return contents;
  }
  std::vector<std::string> summaries() {
    std::vector<std::string> shown;
    for (const fake::FakeNotification& note : fake.notifications().shown()) {
      shown.push_back(note.summary);
    }
    return shown;
  }
  Bookmark pinned(const std::string& id, const std::string& title) {
    Bookmark b = bookmark(id, title, "https://" + id + ".example/");
    b.isPinned = true;
    return b;
  }

  std::shared_ptr<StatusBarController> controller_;
  std::shared_ptr<BookmarksFileKeeper> keeper_;
  // Filled only by the test that has to arm a failure before its store is built.
  std::optional<BookmarkStore> store_;
};

TEST_F(BookmarksFileKeeperTest, WhatAnotherProgramWritesShowsInTheMenu) {
  start({pinned("A", "Alpha")});
  EXPECT_THAT(fake.fileWatches().watchedFiles(), ElementsAre(file()));
  changeFromOutside(*encodeBookmarks({{pinned("A", "Alpha"), pinned("B", "From the laptop")}},
                                     JsonLayout::Compact));
  EXPECT_THAT(menuTitles(), ::testing::Contains("From the laptop"));
  // Its own saves, reported by the watch as well, change nothing.
  EXPECT_TRUE(store().togglePinned("B").ok());
  // The watch must still answer after the file was replaced from outside and then saved by the
  // store.
  ASSERT_EQ(fake.fileWatches().fireFileChanged(file()), 1);
  EXPECT_EQ(store().bookmarks().size(), 2u);
  EXPECT_THAT(summaries(), IsEmpty());
}

TEST_F(BookmarksFileKeeperTest, ADocumentThatDoesNotDecodeGetsAMomentThenGoesAside) {
  start({pinned("A", "Alpha")});
  changeFromOutside("{\"bookmarks\":[");
  fake.application().advance(BookmarksFileKeeper::kUnreadableGrace - 0.5);
  EXPECT_THAT(setAside(), IsEmpty());
  EXPECT_EQ(testing::readText(file()), "{\"bookmarks\":[");
  // The writer finishes in time: taken in, and the wait ends with nothing set aside.
  changeFromOutside(
      *encodeBookmarks({{pinned("A", "Alpha"), pinned("B", "Beta")}}, JsonLayout::Compact));
  // Half a second of the first wait was left, so a timer still running from it would go off during
  // this advance.
  fake.application().advance(BookmarksFileKeeper::kUnreadableGrace);
  EXPECT_THAT(setAside(), IsEmpty());
  EXPECT_EQ(store().bookmarks().size(), 2u);

  // Broken for good: set aside once the moment is over, and the list written in its place.
  changeFromOutside("garbage");
  fake.application().advance(BookmarksFileKeeper::kUnreadableGrace + 0.1);
  EXPECT_THAT(setAside(), ElementsAre("garbage"));
  // The list still holds Alpha and Beta from the last good read; the garbage did not empty it.
  EXPECT_EQ(decodeBookmarks(testing::readText(file()))->bookmarks, store().bookmarks());
  EXPECT_EQ(fake.application().liveTimerCount(), 0);
}

TEST_F(BookmarksFileKeeperTest, AFailingSaveIsToldOnceAndTriedAgainUntilItWorks) {
  start({pinned("A", "Alpha")});
  fileSystem.failAt(Step::Rename, ENOSPC);
  // The save fails, yet the flip stays in memory: Alpha starts out pinned and is unpinned from
  // here on, while the file still has it pinned.
  EXPECT_FALSE(store().togglePinned("A").ok());
  ASSERT_EQ(fake.notifications().shown().size(), 1u);
  EXPECT_EQ(fake.notifications().shown()[0].summary, "Bookmarks could not be saved");
  EXPECT_THAT(fake.notifications().shown()[0].body, HasSubstr("No space left on device"));
  EXPECT_TRUE(keeper_->isSaveFailing());

  // More changes and timed tries that fail say nothing new.
  EXPECT_FALSE(store().toggleAddedToMenuBar("A").ok());
  // A try is counted by its rename, the step that fails here.
  const int renames = fileSystem.calls(Step::Rename);
  fake.application().advance(BookmarksFileKeeper::kRetryInterval + 0.1);
  EXPECT_EQ(fileSystem.calls(Step::Rename), renames + 1);
  EXPECT_EQ(fake.notifications().shown().size(), 1u);

  // Once the disk has room, the next timed try saves everything, and says so once.
  fileSystem.failAt(Step::None, 0);
  // With R as the retry interval, the clock stands at R + 0.1. This advance ends at 2R - 0.9,
  // short of the second timed try; the next one ends at 2R + 0.2, just past it.
  fake.application().advance(BookmarksFileKeeper::kRetryInterval - 1);
  EXPECT_TRUE(decodeBookmarks(testing::readText(file()))->bookmarks[0].isPinned);
  fake.application().advance(1.1);
  const Bookmark saved = decodeBookmarks(testing::readText(file()))->bookmarks[0];
  EXPECT_FALSE(saved.isPinned);
  EXPECT_TRUE(saved.isAddedToMenuBar);
  EXPECT_THAT(summaries(), ElementsAre("Bookmarks could not be saved", "Bookmarks saved again"));
  EXPECT_FALSE(keeper_->isSaveFailing());
  EXPECT_EQ(fake.application().liveTimerCount(), 0);
}

TEST_F(BookmarksFileKeeperTest, TheNextChangeAfterAFailureSavesTooAndEndsTheTries) {
  start({pinned("A", "Alpha")});
  fileSystem.failAt(Step::CreateTemporary, EACCES);
  EXPECT_FALSE(store().togglePinned("A").ok());
  fileSystem.failAt(Step::None, 0);
  // A save writes the whole list, so the earlier unpinning reaches the file along with this
  // change.
  EXPECT_TRUE(store().toggleAddedToMenuBar("A").ok());
  EXPECT_THAT(summaries(), ElementsAre("Bookmarks could not be saved", "Bookmarks saved again"));
  EXPECT_EQ(fake.application().liveTimerCount(), 0);
  EXPECT_FALSE(store().hasUnsavedChanges());
}

TEST_F(BookmarksFileKeeperTest, DefaultBookmarksThatCouldNotBeWrittenAtStartAreToldAndTriedAgain) {
  fs::create_directories(folder());
  fileSystem.failAt(Step::Rename, EROFS);
  // Built by hand instead of through start(), with the failure already armed. No change is made to
  // the list: creating the store and the keeper is enough for the failure to be told.
  store_.emplace(folder(), fileSystem, fake.log(), factory, notifications);  // no file yet
  keeper_ = BookmarksFileKeeper::create(fake, *store_, notifications);
  EXPECT_THAT(summaries(), ElementsAre("Bookmarks could not be saved"));
  fileSystem.failAt(Step::None, 0);
  fake.application().advance(BookmarksFileKeeper::kRetryInterval + 0.1);
  EXPECT_THAT(summaries(), ElementsAre("Bookmarks could not be saved", "Bookmarks saved again"));
  EXPECT_EQ(decodeBookmarks(testing::readText(file()))->bookmarks.size(), 5u);
}

TEST_F(BookmarksFileKeeperTest, AGoneKeeperStopsWatchingAndTrying) {
  start({pinned("A", "Alpha")});
  // The failed save leaves a timed try pending, so the keeper has both a watch and a timer to give
  // up.
  fileSystem.failAt(Step::Rename, EIO);
  EXPECT_FALSE(store().togglePinned("A").ok());
  keeper_.reset();
  EXPECT_THAT(fake.fileWatches().watchedFiles(), IsEmpty());
  EXPECT_EQ(fake.application().liveTimerCount(), 0);
}

}  // namespace
}  // namespace wrenlight
