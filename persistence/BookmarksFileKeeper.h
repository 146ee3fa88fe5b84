#pragma once

#include <memory>

#include "model/BookmarkChange.h"
#include "model/BookmarkStore.h"
#include "model/NotificationCenter.h"
#include "model/Translation.h"
#include "platform/Platform.h"

namespace wrenlight {

// Keeps the bookmarks file and the store in step while the program runs, and tells the user
// when they are not:
// - the file is watched, and what another program writes there (a sync tool bringing the
//   other machine's changes, an editor) is taken into the store; a document that does not
//   decode is given a moment (sync tools write in steps) and then set aside, never written
//   over;
// - a save that fails is said once in a desktop notification with its reason, and tried again
//   with the next change and every 30 seconds until one succeeds, which is said too.
//
// Made once at start-up, after the store, and kept for the life of the process.
class BookmarksFileKeeper : public std::enable_shared_from_this<BookmarksFileKeeper> {
 public:
  // How long a document that does not decode is left alone before it is set aside.
  static constexpr double kUnreadableGrace = 3;
  // How often a failing save is tried again while nothing else changes.
  static constexpr double kRetryInterval = 30;

  static constexpr std::string_view kSaveFailedSummary = trNoop("Bookmarks could not be saved");
  static constexpr std::string_view kSavedAgainSummary = trNoop("Bookmarks saved again");

  static std::shared_ptr<BookmarksFileKeeper> create(platform::Platform& platform,
                                                     BookmarkStore& store,
                                                     NotificationCenter& notifications);
  BookmarksFileKeeper(const BookmarksFileKeeper&) = delete;
  BookmarksFileKeeper& operator=(const BookmarksFileKeeper&) = delete;

  // The watch's report: the file changed on disk.
  void fileDidChange();
  bool isSaveFailing() const { return failing_; }

 private:
  BookmarksFileKeeper(platform::Platform& platform, BookmarkStore& store,
                      NotificationCenter& notifications);
  void construct();
  void bookmarksDidChange(const BookmarkChange& change);
  void saveDidSucceed();
  void saveDidFail(const std::string& reason);
  void unreadableGraceDidEnd();
  void retry();

  platform::Platform& platform_;
  BookmarkStore& store_;
  NotificationCenter& notifications_;
  std::unique_ptr<platform::FileWatch> watch_;
  std::unique_ptr<platform::Timer> unreadableTimer_;
  std::unique_ptr<platform::Timer> retryTimer_;
  // Whether the last save failed; the user has been told once for this run of failures.
  bool failing_ = false;
  NotificationCenter::Registration bookmarksRegistration_;
};

}  // namespace wrenlight
