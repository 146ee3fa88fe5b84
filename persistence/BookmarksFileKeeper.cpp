#include "persistence/BookmarksFileKeeper.h"

#include "model/Notifications.h"
#include "model/Translation.h"
#include "platform/Callbacks.h"

namespace wrenlight {

using platform::weakly;

std::shared_ptr<BookmarksFileKeeper> BookmarksFileKeeper::create(
    platform::Platform& platform, BookmarkStore& store, NotificationCenter& notifications) {
  std::shared_ptr<BookmarksFileKeeper> keeper(
      new BookmarksFileKeeper(platform, store, notifications));
  keeper->construct();
  return keeper;
}

BookmarksFileKeeper::BookmarksFileKeeper(platform::Platform& platform, BookmarkStore& store,
                                         NotificationCenter& notifications)
    : platform_(platform), store_(store), notifications_(notifications) {}

void BookmarksFileKeeper::construct() {
  bookmarksRegistration_ = notifications_.addObserver(
      kBookmarksDidChange,
      weakly(weak_from_this(), [](BookmarksFileKeeper& self, const BookmarkChange& change) {
        self.bookmarksDidChange(change);
      }));
  // The store's first save (the default bookmarks of a first start) comes before the keeper.
  if (store_.hasUnsavedChanges()) {
    saveDidFail(store_.saveError());
  }
  watch_ = platform_.watchFile(
      store_.fileURL(),
      weakly(weak_from_this(), [](BookmarksFileKeeper& self) { self.fileDidChange(); }));
}

void BookmarksFileKeeper::fileDidChange() {
  // A newer change starts the wait anew.
  unreadableTimer_.reset();
  if (store_.takeInOutsideChange() != BookmarkStore::OutsideChange::Unreadable) {
    return;
  }
  platform_.log().log(
      LogLevel::Debug,
      "BookmarksFileKeeper - The bookmarks file does not decode; waiting for its writer "
      "to finish");
  unreadableTimer_ = platform_.application().scheduleTimer(
      kUnreadableGrace,
      weakly(weak_from_this(), [](BookmarksFileKeeper& self) { self.unreadableGraceDidEnd(); }));
}

void BookmarksFileKeeper::unreadableGraceDidEnd() {
  unreadableTimer_.reset();
  // Still not a document: it goes aside, as an unreadable file does at start-up, and the
  // program's list takes its place. A document by now is taken in as any change.
  store_.takeInOutsideChange(/*setAsideIfUnreadable=*/true);
}

void BookmarksFileKeeper::bookmarksDidChange(const BookmarkChange& change) {
  if (change.saved) {
    saveDidSucceed();
  } else {
    saveDidFail(change.saveError);
  }
}

void BookmarksFileKeeper::saveDidSucceed() {
  retryTimer_.reset();
  if (failing_) {
    failing_ = false;
    platform_.notifications().show(
        tr(kSavedAgainSummary),
        formatText(tr("Your bookmarks are in %s."), {store_.fileURL().string()}));
  }
}

void BookmarksFileKeeper::saveDidFail(const std::string& reason) {
  if (!failing_) {
    // Once for a run of failures, not once for every try.
    failing_ = true;
    platform_.notifications().show(
        tr(kSaveFailedSummary),
        // TRANSLATORS: the first %s is why saving failed, the second how many seconds pass.
        formatText(trn("%s. Your changes are kept, and saving is tried again every %s second.",
                       "%s. Your changes are kept, and saving is tried again every %s seconds.",
                       static_cast<unsigned long>(kRetryInterval)),
                   {reason, std::to_string(static_cast<int>(kRetryInterval))}));
  }
  // The next try is 30 seconds from the latest failure, whichever save it was.
  retryTimer_ = platform_.application().scheduleTimer(
      kRetryInterval, weakly(weak_from_this(), [](BookmarksFileKeeper& self) { self.retry(); }));
}

void BookmarksFileKeeper::retry() {
  retryTimer_.reset();
  // Announced like any save, which starts the next wait or ends the failing run.
  static_cast<void>(store_.retrySave());
}

}  // namespace wrenlight
