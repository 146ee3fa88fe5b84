#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bookmark_list/BookmarkListViewController.h"
#include "model/Notifications.h"
#include "tests/behaviour/ControllerTest.h"
#include "tests/fake/ViewSearch.h"

namespace wrenlight::testing {

// What the list tells the status bar controller, in one log with the store's announcements
// and the table's reloads, so that a test can check their order.
class RecordingListDelegate : public BookmarkListViewControllerDelegate {
 public:
  void openBookmarkInPopover(const Bookmark& bookmark) override {
    record("openBookmarkInPopover " + bookmark.id);
  }

  void record(std::string event) { events.push_back(note ? event + note() : std::move(event)); }

  std::vector<std::string> events;
  // Added to every event when set: what the store holds at that moment, say.
  std::function<std::string()> note;
};

// A bookmark list in a window of its own, as the status bar controller shows it, with a
// recording delegate.
class BookmarkListTest : public ControllerTest {
 protected:
  BookmarkListViewController& start(const std::vector<Bookmark>& bookmarks) {
    startStore(bookmarks);
    // Registered before the list's own observer, so an announcement is logged before the
    // reload it causes.
    posted_ = notifications.addObserver(kBookmarksDidChange.name,
                                        std::function<void()>([this] { log("post"); }));
    list_ = BookmarkListViewController::create(fake, store(), notifications);
    list_->setDelegate(delegate_);
    window_ = fake.makeWindow({{0, 0}, BookmarkListViewController::kViewSize}, {});
    window_->setContent(list_->view());
    window_->makeKeyAndOrderFront();
    table().setReloadObserver([this] { log("reload"); });
    return *list_;
  }

  BookmarkListViewController& list() { return *list_; }
  std::shared_ptr<BookmarkListViewController>& listPointer() { return list_; }
  RecordingListDelegate& delegate() { return *delegate_; }
  std::vector<std::string>& events() { return delegate_->events; }
  void dropDelegate() { delegate_.reset(); }
  void log(std::string event) {
    if (delegate_) {
      delegate_->record(std::move(event));
    }
  }
  platform::Window& window() { return *window_; }
  fake::FakeTable& table() { return dynamic_cast<fake::FakeTable&>(*list_->tableView()); }
  fake::FakeTextField& searchField() {
    return dynamic_cast<fake::FakeTextField&>(*list_->searchField());
  }

  // The titles of the rows shown.
  std::vector<std::string> shownTitles() {
    std::vector<std::string> titles;
    for (const auto& cell : table().cellsInColumn(BookmarkListViewController::kTitleColumn)) {
      auto* label = fake::findView<fake::FakeLabel>(cell);
      titles.push_back(label ? label->text() : "<no label>");
    }
    return titles;
  }

  // The eight buttons of a row, left to right.
  std::vector<fake::FakeButton*> rowButtons(int row) {
    return fake::findViews<fake::FakeButton>(
        table().cell(BookmarkListViewController::kActionsColumn, row));
  }
  fake::FakeButton& rowButton(int row, std::size_t index) {
    std::vector<fake::FakeButton*> buttons = rowButtons(row);
    EXPECT_EQ(buttons.size(), 8u);
    return *buttons.at(index);
  }

  // The store's record, by id (the first with it).
  const Bookmark& stored(const std::string& id) {
    const Bookmark* found = store().bookmarkWithId(id);
    EXPECT_NE(found, nullptr) << id;
    return *found;
  }

  std::vector<Bookmark> fileContents() {
    Result<BookmarkCollection> decoded = decodeBookmarks(readText(folder() / "bookmarks.json"));
    EXPECT_TRUE(succeeded(decoded));
    return decoded.ok() ? decoded->bookmarks : std::vector<Bookmark>{};
  }

 private:
  std::shared_ptr<RecordingListDelegate> delegate_ = std::make_shared<RecordingListDelegate>();
  std::shared_ptr<BookmarkListViewController> list_;
  std::shared_ptr<platform::Window> window_;
  NotificationCenter::Registration posted_;
};

}  // namespace wrenlight::testing
