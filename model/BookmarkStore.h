#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Bookmark.h"
#include "model/BookmarkFactory.h"
#include "model/FileSystem.h"
#include "model/LogSink.h"

namespace wrenlight {

// The one place bookmarks live: an ordered list, loaded from "bookmarks.json" in the given
// folder when the store is made and written back whole after every change. The store tells
// nobody about changes; whoever changes bookmarks posts "BookmarksDidChange" afterwards.
//
// Records are found by `id`, and the list may hold several records with one id: each
// operation says which of them it touches. Everything runs on the main thread.
class BookmarkStore {
 public:
  static constexpr std::string_view kFileName = "bookmarks.json";
  // A bookmarks file is never read beyond this size. It is far above any real one (a record
  // takes about 360 bytes, so it holds some 700,000) and only keeps a runaway file from
  // exhausting memory.
  static constexpr std::uint64_t kMaximumFileSize = 256ull * 1024 * 1024;

  BookmarkStore(std::filesystem::path folder, FileSystem& fileSystem, LogSink& log,
                BookmarkFactory& factory);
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

  // The file's location; creates the folder when it is missing (a failure shows at the write).
  std::filesystem::path fileURL();

  // Appends the record, unchecked.
  void addBookmark(Bookmark bookmark);
  // Replaces the first record with the same id; does nothing (and writes nothing) without one.
  void updateBookmark(const Bookmark& bookmark);
  // Replaces the record at `position` in `bookmarks()`, whatever its id; does nothing (and
  // writes nothing) when there is no such position. For callers that found the record
  // themselves, so that a list holding one id twice cannot send the change to the other one.
  void replaceBookmark(std::size_t position, Bookmark bookmark);
  // Removes every record with `id`; writes the file even when none was removed.
  void deleteBookmark(std::string_view id);
  // Removes the record at `position` in `bookmarks()` only, whatever its id; does nothing
  // (and writes nothing) when there is no such position. For callers that found the record
  // themselves, like replaceBookmark.
  void removeBookmark(std::size_t position);
  // Merges a bookmarks document: a known id replaces the first record with it, a known url
  // is skipped, anything else is appended. A file that cannot be read or decoded changes
  // nothing and is reported.
  Result<void> importBookmarks(const std::filesystem::path& location);
  void togglePinned(std::string_view id);
  void toggleAddedToMenuBar(std::string_view id);
  // Replaces the whole list by the five default bookmarks.
  void createDefaultBookmarks();

  BookmarkFactory& factory() { return factory_; }
  // The file system the store reads and writes through. Other user files that must be
  // written as carefully as the store's own (exports) go through it too.
  FileSystem& fileSystem() { return fileSystem_; }

 private:
  void load();
  void save();
  std::vector<Bookmark> makeDefaultBookmarks();
  Bookmark* firstWithId(std::string_view id);
  void setAsideUnreadableFile(const std::filesystem::path& file, const std::string& reason);
  void removeStaleTemporaryFiles(const std::filesystem::path& file);

  std::filesystem::path folder_;
  FileSystem& fileSystem_;
  LogSink& log_;
  BookmarkFactory& factory_;
  std::vector<Bookmark> bookmarks_;
  // Set when an unreadable file could not be moved out of the way: saving would destroy
  // it, so saves are refused (and logged) until the program is restarted.
  std::optional<std::string> saveBlockedBecause_;
};

}  // namespace wrenlight
