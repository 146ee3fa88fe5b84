#include "model/BookmarkStore.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <memory_resource>
#include <string_view>
#include <utility>

#include "model/BookmarkCodec.h"
#include "model/BookmarkMerge.h"
#include "model/DefaultBookmarks.h"
#include "model/KeyTable.h"
#include "model/Notifications.h"
#include "model/Text.h"

namespace wrenlight {

namespace fs = std::filesystem;

namespace {

// The encoder takes a collection; rather than copying every record into one, the list is
// moved into it for the call and moved back afterwards, also when the encoder throws.
Result<std::string> encodeInPlace(std::vector<Bookmark>& list) {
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
    (void)fileSystem_.createDirectories(folder_);  // A failure shows when the file is written.
  }
  return folder_ / kFileName;
}

void BookmarkStore::load() {
  const fs::path file = fileURL();
  removeStaleTemporaryFiles(file);
  // Through a symbolic link, saves write beside the file it leads to; the temporary files
  // beside the link itself are from before it was one.
  if (Result<fs::path> target = fileSystem_.resolveLinks(file); target.ok() && *target != file) {
    removeStaleTemporaryFiles(*target);
  }
  Result<std::string> read = fileSystem_.readFile(file, kMaximumFileSize);
  if (!read.ok() && read.error().code == ENOENT) {
    // A failure to write them shows at the next save, which the keeper watches.
    static_cast<void>(createDefaultBookmarks());
    return;
  }
  std::string reason = read.ok() ? std::string() : read.error().description;
  if (read.ok()) {
    Result<BookmarkCollection> decoded = decodeBookmarks(*read);
    if (decoded.ok()) {
      bookmarks_ = std::move(decoded->bookmarks);
      rememberFile(file, std::move(*read));
      return;
    }
    log_.log(LogLevel::Debug, "BookmarkManager - Decode error: " + decoded.error().description);
    reason = "not a valid bookmarks document: " + decoded.error().description;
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
  const fs::path folder = file.parent_path();
  for (const std::string& name : fileSystem_.folderEntries(folder)) {
    if (name.starts_with(prefix)) {
      const fs::path stale = folder / name;
      if (Result<void> removed = fileSystem_.remove(stale); !removed.ok()) {
        log_.log(LogLevel::Debug, "BookmarkManager - Could not remove stale temporary file: " +
                                      removed.error().description);
      } else {
        log_.log(LogLevel::Debug,
                 "BookmarkManager - Removed stale temporary file " + stale.string());
      }
    }
  }
}

void BookmarkStore::setAsideUnreadableFile(const fs::path& file, const std::string& reason) {
  // Through a symbolic link to a regular file (into a synced folder, say), that file is set
  // aside, beside itself and under its own name, and the link stays for the next save to
  // write a new file through; anything else at the name is moved as it is. Links in a
  // circle stay, and every save says why it fails (fileToSetAside).
  const std::optional<fs::path> unreadable = fileToSetAside(fileSystem_, file);
  if (!unreadable) {
    return;
  }
  const fs::path folder = unreadable->parent_path();
  const std::string base =
      unreadable->filename().string() + ".unreadable-" + utcStamp(factory_.now());
  fs::path aside = folder / base;
  for (int attempt = 2; fileSystem_.exists(aside); ++attempt) {
    aside = folder / (base + "-" + std::to_string(attempt));
  }
  if (Result<void> renamed = fileSystem_.rename(*unreadable, aside); !renamed.ok()) {
    saveBlockedBecause_ = "the unreadable bookmarks file could not be set aside (" +
                          renamed.error().description + "); it is left untouched";
    log_.log(LogLevel::Debug, "BookmarkManager - Save error: " + *saveBlockedBecause_);
    return;
  }
  log_.log(LogLevel::Debug, "BookmarkManager - Set aside unreadable bookmarks file as " +
                                aside.string() + " (" + reason + ")");
}

void BookmarkStore::rememberFile(const fs::path& file, std::string bytes) {
  knownStamp_ = fileSystem_.stamp(file);
  knownBytes_ = std::move(bytes);
  knowsFile_ = true;
}

RecordDigests BookmarkStore::knownRecords() const {
  if (!knowsFile_) {
    return {};
  }
  // The bytes are kept rather than the records' digests: saving (often) then costs nothing
  // more, and only a change from another program (rarely) decodes them again.
  Result<BookmarkCollection> decoded = decodeBookmarks(knownBytes_);
  return decoded.ok() ? RecordDigests(decoded->bookmarks) : RecordDigests();
}

BookmarkStore::FileState BookmarkStore::readChangedFile(const fs::path& file, ChangedFile& theirs,
                                                        std::string& reason) {
  theirs.stamp = fileSystem_.stamp(file);
  if (!theirs.stamp || (knowsFile_ && theirs.stamp == knownStamp_)) {
    // Gone (the next save puts it back) or as this program left it.
    return FileState::AsKnown;
  }
  Result<std::string> read = fileSystem_.readFile(file, kMaximumFileSize);
  if (!read.ok() && read.error().code == ENOENT) {
    return FileState::AsKnown;
  }
  if (!read.ok()) {
    reason = read.error().description;
    return FileState::Unreadable;
  }
  if (knowsFile_ && *read == knownBytes_) {
    knownStamp_ = theirs.stamp;  // the same bytes written again, by this program or another
    return FileState::AsKnown;
  }
  Result<BookmarkCollection> decoded = decodeBookmarks(*read);
  if (!decoded.ok()) {
    reason = "not a valid bookmarks document: " + decoded.error().description;
    return FileState::Unreadable;
  }
  theirs.records = std::move(decoded->bookmarks);
  theirs.bytes = std::move(*read);
  return FileState::Changed;
}

void BookmarkStore::adoptFile(ChangedFile theirs) {
  // The document both sides start from next time.
  knownStamp_ = theirs.stamp;
  knownBytes_ = std::move(theirs.bytes);
  knowsFile_ = true;
}

bool BookmarkStore::catchUpWithFile(const fs::path& file) {
  ChangedFile theirs;
  std::string reason;
  const FileState state = readChangedFile(file, theirs, reason);
  // An unreadable file that could not be set aside blocks saving until it is out of the way:
  // gone, readable after all, or set aside at this new try (the folder's permissions mended,
  // say).
  if (saveBlockedBecause_ && (state != FileState::AsKnown || !fileSystem_.stamp(file))) {
    saveBlockedBecause_.reset();
  }
  switch (state) {
    case FileState::AsKnown:
      return false;
    case FileState::Unreadable:
      // Whatever another program left there is not written over: it goes aside first.
      log_.log(LogLevel::Debug, "BookmarkManager - Decode error: " + reason);
      setAsideUnreadableFile(file, reason);
      return false;
    case FileState::Changed:
      break;
  }
  // This program's change is the later write: where both changed one record, it wins.
  std::vector<Bookmark> merged =
      mergeBookmarks(knownRecords(), bookmarks_, theirs.records, /*preferOurs=*/true);
  adoptFile(std::move(theirs));
  const bool tookIn = merged != bookmarks_;
  bookmarks_ = std::move(merged);
  return tookIn;
}

BookmarkStore::OutsideChange BookmarkStore::takeInOutsideChange(bool setAsideIfUnreadable) {
  const fs::path file = fileURL();
  ChangedFile theirs;
  std::string reason;
  switch (readChangedFile(file, theirs, reason)) {
    case FileState::AsKnown:
      return OutsideChange::None;
    case FileState::Unreadable:
      if (!setAsideIfUnreadable) {
        return OutsideChange::Unreadable;
      }
      log_.log(LogLevel::Debug, "BookmarkManager - Decode error: " + reason);
      setAsideUnreadableFile(file, reason);
      // The file is out of the way; the list goes back in its place (a failure is announced).
      static_cast<void>(announce(BookmarkChange{}));
      return OutsideChange::SetAside;
    case FileState::Changed:
      break;
  }
  // The file is the later write: where both changed one record, its version wins; what only
  // this program changed (a change it could not save yet) is kept and written back.
  std::vector<Bookmark> merged =
      mergeBookmarks(knownRecords(), bookmarks_, theirs.records, /*preferOurs=*/false);
  const bool fileHoldsAll = merged == theirs.records;
  log_.log(LogLevel::Debug, "BookmarkManager - Read " + std::to_string(theirs.records.size()) +
                                " bookmarks another program wrote");
  adoptFile(std::move(theirs));
  bookmarks_ = std::move(merged);
  BookmarkChange change;
  change.reset = true;
  change.origin = BookmarkChange::Origin::OutsideFile;
  if (fileHoldsAll) {
    lastSaveSucceeded_ = true;
    lastSaveError_.clear();
    notify(std::move(change));
  } else {
    static_cast<void>(announce(std::move(change)));
  }
  return OutsideChange::TakenIn;
}

Result<void> BookmarkStore::retrySave() {
  return announce(BookmarkChange{});
}

void BookmarkStore::save(const fs::path& file) {
  lastSaveSucceeded_ = false;
  Result<std::string> bytes = encodeInPlace(bookmarks_);
  if (!bytes.ok()) {
    lastSaveError_ = bytes.error().description;
    return;
  }
  if (saveBlockedBecause_) {
    lastSaveError_ = *saveBlockedBecause_;
    log_.log(LogLevel::Debug, "BookmarkManager - Save error: " + *saveBlockedBecause_);
    return;
  }
  if (Result<void> saved = replaceFileAtomically(fileSystem_, file, *bytes); !saved.ok()) {
    lastSaveError_ = saved.error().description;
    log_.log(LogLevel::Debug, "BookmarkManager - Save error: " + saved.error().description);
    return;
  }
  rememberFile(file, std::move(*bytes));
  lastSaveSucceeded_ = true;
  lastSaveError_.clear();
  log_.log(LogLevel::Debug,
           "BookmarkManager - Saved " + std::to_string(bookmarks_.size()) + " bookmarks");
}

Result<void> BookmarkStore::announce(BookmarkChange change) {
  // Written over the newest file, never over an older picture of it: what another program
  // wrote since this one last read or wrote comes in first.
  const fs::path file = fileURL();
  if (catchUpWithFile(file)) {
    change.reset = true;
    change.records.clear();
  }
  save(file);
  notify(std::move(change));
  return lastSave();
}

Result<void> BookmarkStore::lastSave() const {
  if (lastSaveSucceeded_) {
    return Result<void>::success();
  }
  return Error{kNotSaved, lastSaveError_};
}

void BookmarkStore::notify(BookmarkChange change) {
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

Result<void> BookmarkStore::announceUpdate(std::size_t position, const Bookmark& before) {
  BookmarkChange change;
  change.records.push_back({BookmarkChange::Kind::Updated, position, bookmarks_[position].id,
                            BookmarkFieldSet::between(before, bookmarks_[position])});
  return announce(std::move(change));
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

Result<void> BookmarkStore::addBookmark(Bookmark bookmark) {
  bookmarks_.push_back(std::move(bookmark));
  BookmarkChange change;
  change.records.push_back({BookmarkChange::Kind::Added, bookmarks_.size() - 1,
                            bookmarks_.back().id, BookmarkFieldSet::all()});
  return announce(std::move(change));
}

Result<void> BookmarkStore::updateBookmark(const Bookmark& bookmark) {
  if (const std::optional<std::size_t> position = firstPositionOf(bookmark.id)) {
    return replaceBookmark(*position, bookmark);
  }
  return Result<void>::success();
}

Result<void> BookmarkStore::replaceBookmark(std::size_t position, Bookmark bookmark) {
  if (position >= bookmarks_.size()) {
    return Result<void>::success();
  }
  const Bookmark before = std::exchange(bookmarks_[position], std::move(bookmark));
  return announceUpdate(position, before);
}

Result<void> BookmarkStore::deleteBookmark(std::string_view id) {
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
  return announce(std::move(change));
}

Result<void> BookmarkStore::removeBookmark(std::size_t position) {
  if (position >= bookmarks_.size()) {
    return Result<void>::success();
  }
  BookmarkChange change;
  change.records.push_back(
      {BookmarkChange::Kind::Removed, position, bookmarks_[position].id, BookmarkFieldSet::all()});
  bookmarks_.erase(bookmarks_.begin() + static_cast<std::ptrdiff_t>(position));
  return announce(std::move(change));
}

Result<void> BookmarkStore::togglePinned(std::string_view id) {
  if (const std::optional<std::size_t> position = firstPositionOf(id)) {
    const Bookmark before = bookmarks_[*position];
    bookmarks_[*position].isPinned = !before.isPinned;
    return announceUpdate(*position, before);
  }
  return Result<void>::success();
}

Result<void> BookmarkStore::toggleAddedToMenuBar(std::string_view id) {
  if (const std::optional<std::size_t> position = firstPositionOf(id)) {
    const Bookmark before = bookmarks_[*position];
    bookmarks_[*position].isAddedToMenuBar = !before.isAddedToMenuBar;
    return announceUpdate(*position, before);
  }
  return Result<void>::success();
}

Result<void> BookmarkStore::removeFromMenuBar(std::string_view id) {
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
    return announce(std::move(change));
  }
  return Result<void>::success();
}

Result<void> BookmarkStore::importBookmarks(const fs::path& location) {
  Result<std::string> read = fileSystem_.readFile(location, kMaximumFileSize);
  if (!read.ok()) {
    return read.error();
  }
  Result<BookmarkCollection> decoded = decodeBookmarks(*read);
  if (!decoded.ok()) {
    return decoded.error();
  }

  // Indexes over the list as it grows during this import, so that a large merge stays
  // linear: the position of the first record with each id, and how many records hold
  // each url (a replaced record gives up its url and takes the imported one's).
  std::vector<Bookmark>& incoming = decoded->bookmarks;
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
  return announce(std::move(change));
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

Result<void> BookmarkStore::createDefaultBookmarks() {
  bookmarks_ = makeDefaultBookmarks();
  BookmarkChange change;
  change.reset = true;
  return announce(std::move(change));
}

}  // namespace wrenlight
