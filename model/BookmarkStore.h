#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Bookmark.h"
#include "model/BookmarkChange.h"
#include "model/BookmarkFactory.h"
#include "model/BookmarkMerge.h"
#include "model/FileSystem.h"
#include "model/LogSink.h"
#include "model/NotificationCenter.h"

namespace wrenlight {

// The one place bookmarks live: an ordered list, loaded from "bookmarks.json" in the given
// folder when the store is made and written back whole after every change. After each change
// the store posts "BookmarksDidChange" with what changed (which records, which of their
// members) and whether it was saved; menus, rows and tray items follow from that alone, and
// hold ids rather than copies, which they look up here when used.
//
// Records are found by `id`, and the list may hold several records with one id: each
// operation says which of them it touches. Every change answers whether it reached the file
// (an operation that changes nothing answers success); one that did not stays in the list and
// goes with the next save. Everything runs on the main thread.
class BookmarkStore {
 public:
  static constexpr std::string_view kFileName = "bookmarks.json";
  // The code of the error a change answers when it could not be saved (the change is kept).
  static constexpr int kNotSaved = -1;
  // A bookmarks file is never read beyond this size. It is far above any real one (a record
  // takes about 360 bytes, so it holds some 700,000) and only keeps a runaway file from
  // exhausting memory.
  static constexpr std::uint64_t kMaximumFileSize = 256ull * 1024 * 1024;

  BookmarkStore(std::filesystem::path folder, FileSystem& fileSystem, LogSink& log,
                BookmarkFactory& factory, NotificationCenter& notifications);
  BookmarkStore(const BookmarkStore&) = delete;
  BookmarkStore& operator=(const BookmarkStore&) = delete;

  const std::vector<Bookmark>& bookmarks() const { return bookmarks_; }
  // The records flagged for a menu-bar item of their own, in list order.
  std::vector<Bookmark> menuBarBookmarks() const;
  // The first record with `id`, if any.
  const Bookmark* bookmarkWithId(std::string_view id) const;
  // Where the record with `id` is: at `expected` when the record there has that id (the place
  // a caller saw it), else the first record with it; none when no record has it.
  std::optional<std::size_t> positionOf(std::string_view id, std::size_t expected) const;
  // The record a bookmark's own tray item stands for: the last one with `id` flagged for the
  // menu bar.
  std::optional<std::size_t> menuBarPositionOf(std::string_view id) const;

  // The file's location; creates the folder when it is missing (a failure shows at the write).
  std::filesystem::path fileURL();

  // Appends the record, unchecked.
  Result<void> addBookmark(Bookmark bookmark);
  // Replaces the first record with the same id; does nothing (and writes nothing) without one.
  Result<void> updateBookmark(const Bookmark& bookmark);
  // Replaces the record at `position` in `bookmarks()`, whatever its id; does nothing (and
  // writes nothing) when there is no such position. For callers that found the record
  // themselves, so that a list holding one id twice cannot send the change to the other one.
  Result<void> replaceBookmark(std::size_t position, Bookmark bookmark);
  // Removes every record with `id`; writes the file even when none was removed.
  Result<void> deleteBookmark(std::string_view id);
  // Removes the record at `position` in `bookmarks()` only, whatever its id; does nothing
  // (and writes nothing) when there is no such position. For callers that found the record
  // themselves, like replaceBookmark.
  Result<void> removeBookmark(std::size_t position);
  // Merges a bookmarks document: a known id replaces the first record with it, a known url
  // is skipped, anything else is appended. A file that cannot be read or decoded changes
  // nothing and is reported; so is a merge that could not be saved, which is kept in the list
  // (its error's code is kNotSaved).
  Result<void> importBookmarks(const std::filesystem::path& location);
  Result<void> togglePinned(std::string_view id);
  Result<void> toggleAddedToMenuBar(std::string_view id);
  // Takes every record with `id` out of the menu bar, so that its tray item goes whichever of
  // them it showed.
  Result<void> removeFromMenuBar(std::string_view id);
  // Replaces the whole list by the five default bookmarks.
  Result<void> createDefaultBookmarks();

  // What became of a change another program made to the file.
  enum class OutsideChange {
    None,        // the file is as this program last read or wrote it (or gone)
    TakenIn,     // merged into the list, record by record, and announced
    Unreadable,  // not a bookmarks document (yet: sync tools write in steps); left alone
    SetAside,    // not a bookmarks document, moved aside, and the list written in its place
  };
  // Reads the file after another program changed it. A valid document is merged into the
  // list (the file's version of a record both changed wins) and announced as a reset. One
  // that does not decode is left alone, unless `setAsideIfUnreadable`, when it is set aside
  // as at start-up and the list saved.
  OutsideChange takeInOutsideChange(bool setAsideIfUnreadable = false);
  // Tries once more to save the list (after a failed save) and announces how it went.
  Result<void> retrySave();
  // Whether the list holds changes the file does not have, and why the last save failed.
  bool hasUnsavedChanges() const { return !lastSaveSucceeded_; }
  const std::string& saveError() const { return lastSaveError_; }

  BookmarkFactory& factory() { return factory_; }
  // The file system the store reads and writes through. Other user files that must be
  // written as carefully as the store's own (exports) go through it too.
  FileSystem& fileSystem() { return fileSystem_; }

 private:
  void load();
  // Writes the list to `file` (fileURL()).
  void save(const std::filesystem::path& file);
  // Saves, then tells the observers about `change`.
  Result<void> announce(BookmarkChange change);
  // How the last save went.
  Result<void> lastSave() const;
  // Tells the observers about `change` as the last save left things.
  void notify(BookmarkChange change);

  enum class FileState { AsKnown, Changed, Unreadable };
  // A version of the file another program wrote.
  struct ChangedFile {
    std::vector<Bookmark> records;
    std::string bytes;
    std::optional<FileStamp> stamp;
  };
  // Reads the file when it is not as this program last read or wrote it: into `theirs`, or
  // why it could not be used into `reason`.
  FileState readChangedFile(const std::filesystem::path& file, ChangedFile& theirs,
                            std::string& reason);
  // Takes `theirs` as the file this program knows from now on.
  void adoptFile(ChangedFile theirs);
  // The records of the file as this program last read or wrote it.
  RecordDigests knownRecords() const;
  // Before a save: merges in what another program wrote since (this program's version of a
  // record both changed wins) or sets an unreadable file aside. Answers whether the list took
  // in anything.
  bool catchUpWithFile(const std::filesystem::path& file);
  void rememberFile(const std::filesystem::path& file, std::string bytes);
  // Saves and announces a change of the one record at `position`, which was `before`.
  Result<void> announceUpdate(std::size_t position, const Bookmark& before);
  std::vector<Bookmark> makeDefaultBookmarks();
  std::optional<std::size_t> firstPositionOf(std::string_view id) const;
  void setAsideUnreadableFile(const std::filesystem::path& file, const std::string& reason);
  void removeStaleTemporaryFiles(const std::filesystem::path& file);

  std::filesystem::path folder_;
  FileSystem& fileSystem_;
  LogSink& log_;
  BookmarkFactory& factory_;
  NotificationCenter& notifications_;
  std::vector<Bookmark> bookmarks_;
  // How the last save went, for the announcement that follows it. A list just read from its
  // file counts as saved.
  bool lastSaveSucceeded_ = true;
  std::string lastSaveError_;
  // The file as this program last read or wrote it: its stamp and its bytes, to tell another
  // program's write from its own and, decoded, the common ancestor when another program's
  // changes are merged in.
  std::optional<FileStamp> knownStamp_;
  std::string knownBytes_;
  bool knowsFile_ = false;
  // Set when an unreadable file could not be moved out of the way: saving would destroy
  // it, so saves are refused (and logged) until the program is restarted.
  std::optional<std::string> saveBlockedBecause_;
};

}  // namespace wrenlight
