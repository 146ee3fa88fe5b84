#include "model/BookmarkStore.h"

#include <cmath>
#include <ctime>
#include <memory_resource>
#include <string_view>
#include <utility>

#include "model/BookmarkCodec.h"
#include "model/DefaultBookmarks.h"
#include "model/KeyTable.h"
#include "model/Notifications.h"

namespace wrenlight {

namespace fs = std::filesystem;

namespace {

// "20250314T093000Z" for a time in seconds since 2001-01-01 UTC.
std::string utcStamp(double secondsSinceReferenceDate) {
  const auto unixSeconds =
      static_cast<std::time_t>(std::floor(secondsSinceReferenceDate + kReferenceDateUnixOffset));
  std::tm parts{};
  gmtime_r(&unixSeconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// The encoder takes a collection; rather than copying every record into one, the list is
// moved into it for the call and moved back afterwards, also when the encoder throws.
std::optional<std::string> encodeInPlace(std::vector<Bookmark>& list) {
  struct Lent {
    std::vector<Bookmark>& owner;
    BookmarkCollection collection;
    ~Lent() { owner = std::move(collection.bookmarks); }
  } lent{list, {std::move(list)}};
  return encodeBookmarks(lent.collection, JsonLayout::Compact);
}

}  // namespace

BookmarkStore::BookmarkStore(fs::path folder, FileSystem& fileSystem, LogSink& log,
                             BookmarkFactory& factory, NotificationCenter& notifications)
    : folder_(std::move(folder)),
      fileSystem_(fileSystem),
      log_(log),
      factory_(factory),
      notifications_(notifications) {
  load();
}

fs::path BookmarkStore::fileURL() {
  if (!fileSystem_.exists(folder_)) {
    fileSystem_.createDirectories(folder_);  // A failure shows when the file is written.
  }
  return folder_ / kFileName;
}

void BookmarkStore::load() {
  const fs::path file = fileURL();
  removeStaleTemporaryFiles(file);
  FileRead read = fileSystem_.readFile(file, kMaximumFileSize);
  if (read.outcome == FileRead::Outcome::Missing) {
    createDefaultBookmarks();
    return;
  }
  std::string reason = read.error.description;
  if (read.outcome == FileRead::Outcome::Read) {
    DecodeResult decoded = decodeBookmarks(read.bytes);
    if (decoded) {
      bookmarks_ = std::move(decoded.collection->bookmarks);
      return;
    }
    log_.log("DEBUG: BookmarkManager - Decode error: " + decoded.error);
    reason = "not a valid bookmarks document: " + decoded.error;
  }
  // The file is there but useless to us. It may still be the user's only copy of their
  // bookmarks, so move it out of the way before any save could replace it.
  setAsideUnreadableFile(file, reason);
  bookmarks_ = makeDefaultBookmarks();
}

// A save that was killed between creating its temporary file and renaming it leaves the
// file behind; nothing else ever removes it, so each such crash would cost a whole copy of
// the bookmarks on disk.
void BookmarkStore::removeStaleTemporaryFiles(const fs::path& file) {
  const std::string prefix = temporaryFilePrefix(file);
  for (const std::string& name : fileSystem_.folderEntries(folder_)) {
    if (name.starts_with(prefix)) {
      const fs::path stale = folder_ / name;
      if (auto error = fileSystem_.remove(stale)) {
        log_.log("DEBUG: BookmarkManager - Could not remove stale temporary file: " +
                 error->description);
      } else {
        log_.log("DEBUG: BookmarkManager - Removed stale temporary file " + stale.string());
      }
    }
  }
}

void BookmarkStore::setAsideUnreadableFile(const fs::path& file, const std::string& reason) {
  const std::string base = file.filename().string() + ".unreadable-" + utcStamp(factory_.now());
  fs::path aside = folder_ / base;
  for (int attempt = 2; fileSystem_.exists(aside); ++attempt) {
    aside = folder_ / (base + "-" + std::to_string(attempt));
  }
  if (auto error = fileSystem_.rename(file, aside)) {
    saveBlockedBecause_ = "the unreadable bookmarks file could not be set aside (" +
                          error->description + "); it is left untouched";
    log_.log("DEBUG: BookmarkManager - Save error: " + *saveBlockedBecause_);
    return;
  }
  log_.log("DEBUG: BookmarkManager - Set aside unreadable bookmarks file as " + aside.string() +
           " (" + reason + ")");
}

void BookmarkStore::save() {
  lastSaveSucceeded_ = false;
  std::optional<std::string> bytes = encodeInPlace(bookmarks_);
  if (!bytes) {
    lastSaveError_ = "the bookmarks hold a number the file format cannot express";
    return;
  }
  if (saveBlockedBecause_) {
    lastSaveError_ = *saveBlockedBecause_;
    log_.log("DEBUG: BookmarkManager - Save error: " + *saveBlockedBecause_);
    return;
  }
  if (auto error = replaceFileAtomically(fileSystem_, fileURL(), *bytes)) {
    lastSaveError_ = error->description;
    log_.log("DEBUG: BookmarkManager - Save error: " + error->description);
    return;
  }
  lastSaveSucceeded_ = true;
  lastSaveError_.clear();
  log_.log("DEBUG: BookmarkManager - Saved " + std::to_string(bookmarks_.size()) + " bookmarks");
}

void BookmarkStore::announce(BookmarkChange change) {
  save();
  if (change.reset) {
    change.fields = BookmarkFieldSet::all();
  } else {
    for (const BookmarkChange::Record& record : change.records) {
      change.fields |= record.fields;
    }
  }
  change.saved = lastSaveSucceeded_;
  change.saveError = lastSaveError_;
  notifications_.post(kBookmarksDidChange, change);
}

void BookmarkStore::announceUpdate(std::size_t position, const Bookmark& before) {
  BookmarkChange change;
  change.records.push_back({BookmarkChange::Kind::Updated, position, bookmarks_[position].id,
                            BookmarkFieldSet::between(before, bookmarks_[position])});
  announce(std::move(change));
}

std::vector<Bookmark> BookmarkStore::menuBarBookmarks() const {
  std::vector<Bookmark> result;
  for (const Bookmark& bookmark : bookmarks_) {
    if (bookmark.isAddedToMenuBar) {
      result.push_back(bookmark);
    }
  }
  return result;
}

const Bookmark* BookmarkStore::bookmarkWithId(std::string_view id) const {
  for (const Bookmark& bookmark : bookmarks_) {
    if (bookmark.id == id) {
      return &bookmark;
    }
  }
  return nullptr;
}

std::optional<std::size_t> BookmarkStore::positionOf(std::string_view id,
                                                     std::size_t expected) const {
  if (expected < bookmarks_.size() && bookmarks_[expected].id == id) {
    return expected;
  }
  for (std::size_t position = 0; position < bookmarks_.size(); ++position) {
    if (bookmarks_[position].id == id) {
      return position;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> BookmarkStore::menuBarPositionOf(std::string_view id) const {
  for (std::size_t position = bookmarks_.size(); position-- > 0;) {
    if (bookmarks_[position].isAddedToMenuBar && bookmarks_[position].id == id) {
      return position;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> BookmarkStore::firstPositionOf(std::string_view id) const {
  for (std::size_t position = 0; position < bookmarks_.size(); ++position) {
    if (bookmarks_[position].id == id) {
      return position;
    }
  }
  return std::nullopt;
}

void BookmarkStore::addBookmark(Bookmark bookmark) {
  bookmarks_.push_back(std::move(bookmark));
  BookmarkChange change;
  change.records.push_back({BookmarkChange::Kind::Added, bookmarks_.size() - 1,
                            bookmarks_.back().id, BookmarkFieldSet::all()});
  announce(std::move(change));
}

void BookmarkStore::updateBookmark(const Bookmark& bookmark) {
  if (const std::optional<std::size_t> position = firstPositionOf(bookmark.id)) {
    replaceBookmark(*position, bookmark);
  }
}

void BookmarkStore::replaceBookmark(std::size_t position, Bookmark bookmark) {
  if (position >= bookmarks_.size()) {
    return;
  }
  const Bookmark before = std::exchange(bookmarks_[position], std::move(bookmark));
  announceUpdate(position, before);
}

void BookmarkStore::deleteBookmark(std::string_view id) {
  BookmarkChange change;
  std::size_t position = 0;
  std::erase_if(bookmarks_, [&](const Bookmark& bookmark) {
    const bool removed = bookmark.id == id;
    if (removed) {
      change.records.push_back(
          {BookmarkChange::Kind::Removed, position, bookmark.id, BookmarkFieldSet::all()});
    }
    ++position;
    return removed;
  });
  announce(std::move(change));
}

void BookmarkStore::removeBookmark(std::size_t position) {
  if (position >= bookmarks_.size()) {
    return;
  }
  BookmarkChange change;
  change.records.push_back(
      {BookmarkChange::Kind::Removed, position, bookmarks_[position].id, BookmarkFieldSet::all()});
  bookmarks_.erase(bookmarks_.begin() + static_cast<std::ptrdiff_t>(position));
  announce(std::move(change));
}

void BookmarkStore::togglePinned(std::string_view id) {
  if (const std::optional<std::size_t> position = firstPositionOf(id)) {
    const Bookmark before = bookmarks_[*position];
    bookmarks_[*position].isPinned = !before.isPinned;
    announceUpdate(*position, before);
  }
}

void BookmarkStore::toggleAddedToMenuBar(std::string_view id) {
  if (const std::optional<std::size_t> position = firstPositionOf(id)) {
    const Bookmark before = bookmarks_[*position];
    bookmarks_[*position].isAddedToMenuBar = !before.isAddedToMenuBar;
    announceUpdate(*position, before);
  }
}

void BookmarkStore::removeFromMenuBar(std::string_view id) {
  BookmarkChange change;
  for (std::size_t position = 0; position < bookmarks_.size(); ++position) {
    Bookmark& bookmark = bookmarks_[position];
    if (bookmark.id == id && bookmark.isAddedToMenuBar) {
      bookmark.isAddedToMenuBar = false;
      change.records.push_back({BookmarkChange::Kind::Updated, position, bookmark.id,
                                BookmarkFieldSet::of(&Bookmark::isAddedToMenuBar)});
    }
  }
  if (!change.records.empty()) {
    announce(std::move(change));
  }
}

std::optional<ImportFailure> BookmarkStore::importBookmarks(const fs::path& location) {
  FileRead read = fileSystem_.readFile(location, kMaximumFileSize);
  if (read.outcome != FileRead::Outcome::Read) {
    return ImportFailure{read.error.description};
  }
  DecodeResult decoded = decodeBookmarks(read.bytes);
  if (!decoded) {
    return ImportFailure{decoded.error};
  }

  // Indexes over the list as it grows during this import, so that a large merge stays
  // linear: the position of the first record with each id, and how many records hold
  // each url (a replaced record gives up its url and takes the imported one's).
  std::vector<Bookmark>& incoming = decoded.collection->bookmarks;
  const std::size_t expected = bookmarks_.size() + incoming.size();
  std::size_t keyBytes = 0;
  for (const std::vector<Bookmark>* list : {&bookmarks_, &incoming}) {
    for (const Bookmark& bookmark : *list) {
      keyBytes += bookmark.id.size() + bookmark.url.size();
    }
  }
  std::pmr::monotonic_buffer_resource arena(keyBytes + 1);
  // Each record adds at most one key to each table.
  KeyTable firstPositionOfId(expected, arena);
  KeyTable recordsWithUrl(expected, arena);
  const auto countUrl = [&](std::string_view url, std::size_t hash) {
    if (KeyTable::Entry* count = recordsWithUrl.find(url, hash)) {
      ++count->value;
    } else {
      recordsWithUrl.insert(url, hash, 1);
    }
  };
  for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
    const std::string& id = bookmarks_[i].id;
    const std::size_t idHash = KeyTable::hash(id);
    if (!firstPositionOfId.find(id, idHash)) {
      firstPositionOfId.insert(id, idHash, i);
    }
    countUrl(bookmarks_[i].url, KeyTable::hash(bookmarks_[i].url));
  }
  bookmarks_.reserve(expected);

  BookmarkChange change;
  for (Bookmark& imported : incoming) {
    const std::size_t idHash = KeyTable::hash(imported.id);
    const std::size_t urlHash = KeyTable::hash(imported.url);
    if (KeyTable::Entry* found = firstPositionOfId.find(imported.id, idHash)) {
      Bookmark& stored = bookmarks_[found->value];
      KeyTable::Entry* count = recordsWithUrl.find(stored.url, KeyTable::hash(stored.url));
      if (--count->value == 0) {
        KeyTable::erase(*count);
      }
      countUrl(imported.url, urlHash);
      change.records.push_back({BookmarkChange::Kind::Updated, found->value, imported.id,
                                BookmarkFieldSet::between(stored, imported)});
      stored = std::move(imported);
      continue;
    }
    if (recordsWithUrl.find(imported.url, urlHash)) {
      continue;
    }
    recordsWithUrl.insert(imported.url, urlHash, 1);
    firstPositionOfId.insert(imported.id, idHash, bookmarks_.size());
    change.records.push_back(
        {BookmarkChange::Kind::Added, bookmarks_.size(), imported.id, BookmarkFieldSet::all()});
    bookmarks_.push_back(std::move(imported));
  }
  announce(std::move(change));
  return std::nullopt;
}

std::vector<Bookmark> BookmarkStore::makeDefaultBookmarks() {
  std::vector<Bookmark> defaults;
  defaults.reserve(kDefaultBookmarks.size());
  for (const DefaultBookmark& entry : kDefaultBookmarks) {
    Bookmark bookmark = factory_.make(std::string(entry.title), std::string(entry.url));
    bookmark.isPinned = entry.isPinned;
    bookmark.isAddedToMenuBar = entry.isAddedToMenuBar;
    defaults.push_back(std::move(bookmark));
  }
  return defaults;
}

void BookmarkStore::createDefaultBookmarks() {
  bookmarks_ = makeDefaultBookmarks();
  BookmarkChange change;
  change.reset = true;
  announce(std::move(change));
}

}  // namespace wrenlight
