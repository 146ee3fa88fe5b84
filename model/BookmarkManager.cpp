#include "model/BookmarkManager.h"

#include <cmath>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "model/BookmarkCodec.h"
#include "model/DefaultBookmarks.h"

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

}  // namespace

BookmarkManager::BookmarkManager(fs::path folder, FileSystem& fileSystem, LogSink& log,
                                 BookmarkFactory& factory)
    : folder_(std::move(folder)), fileSystem_(fileSystem), log_(log), factory_(factory) {
  load();
}

fs::path BookmarkManager::fileURL() {
  if (!fileSystem_.exists(folder_)) {
    fileSystem_.createDirectories(folder_);  // A failure shows when the file is written.
  }
  return folder_ / kFileName;
}

void BookmarkManager::load() {
  const fs::path file = fileURL();
  FileRead read = fileSystem_.readFile(file);
  if (read.outcome == FileRead::Outcome::Missing) {
    createDefaultBookmarks();
    return;
  }
  if (read.outcome == FileRead::Outcome::Read) {
    DecodeResult decoded = decodeBookmarks(read.bytes);
    if (decoded) {
      bookmarks_ = std::move(decoded.collection->bookmarks);
      return;
    }
    log_.log("DEBUG: BookmarkManager - Decode error: " + decoded.error);
  }
  // The file is there but useless to us. It may still be the user's only copy of their
  // bookmarks, so move it out of the way before any save could replace it.
  setAsideUnreadableFile(file);
  bookmarks_ = makeDefaultBookmarks();
}

void BookmarkManager::setAsideUnreadableFile(const fs::path& file) {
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
  log_.log("DEBUG: BookmarkManager - Set aside unreadable bookmarks file as " + aside.string());
}

void BookmarkManager::save() {
  std::optional<std::string> bytes = encodeBookmarks({bookmarks_}, JsonLayout::Compact);
  if (!bytes) {
    return;
  }
  if (saveBlockedBecause_) {
    log_.log("DEBUG: BookmarkManager - Save error: " + *saveBlockedBecause_);
    return;
  }
  if (auto error = replaceFileAtomically(fileSystem_, fileURL(), *bytes)) {
    log_.log("DEBUG: BookmarkManager - Save error: " + error->description);
    return;
  }
  log_.log("DEBUG: BookmarkManager - Saved " + std::to_string(bookmarks_.size()) + " bookmarks");
}

std::vector<Bookmark> BookmarkManager::menuBarBookmarks() const {
  std::vector<Bookmark> result;
  for (const Bookmark& bookmark : bookmarks_) {
    if (bookmark.isAddedToMenuBar) {
      result.push_back(bookmark);
    }
  }
  return result;
}

const Bookmark* BookmarkManager::bookmarkWithId(std::string_view id) const {
  for (const Bookmark& bookmark : bookmarks_) {
    if (bookmark.id == id) {
      return &bookmark;
    }
  }
  return nullptr;
}

Bookmark* BookmarkManager::firstWithId(std::string_view id) {
  return const_cast<Bookmark*>(std::as_const(*this).bookmarkWithId(id));
}

void BookmarkManager::addBookmark(Bookmark bookmark) {
  bookmarks_.push_back(std::move(bookmark));
  save();
}

void BookmarkManager::updateBookmark(const Bookmark& bookmark) {
  if (Bookmark* stored = firstWithId(bookmark.id)) {
    *stored = bookmark;
    save();
  }
}

void BookmarkManager::deleteBookmark(std::string_view id) {
  std::erase_if(bookmarks_, [&](const Bookmark& bookmark) { return bookmark.id == id; });
  save();
}

void BookmarkManager::togglePinned(std::string_view id) {
  if (Bookmark* stored = firstWithId(id)) {
    stored->isPinned = !stored->isPinned;
    save();
  }
}

void BookmarkManager::toggleAddedToMenuBar(std::string_view id) {
  if (Bookmark* stored = firstWithId(id)) {
    stored->isAddedToMenuBar = !stored->isAddedToMenuBar;
    save();
  }
}

std::optional<ImportFailure> BookmarkManager::importBookmarks(const fs::path& location) {
  FileRead read = fileSystem_.readFile(location);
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
  std::unordered_map<std::string, std::size_t> firstPositionOfId;
  std::unordered_map<std::string, std::size_t> recordsWithUrl;
  const std::size_t expected = bookmarks_.size() + decoded.collection->bookmarks.size();
  firstPositionOfId.reserve(expected);
  recordsWithUrl.reserve(expected);
  for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
    firstPositionOfId.try_emplace(bookmarks_[i].id, i);
    ++recordsWithUrl[bookmarks_[i].url];
  }

  for (Bookmark& imported : decoded.collection->bookmarks) {
    if (auto found = firstPositionOfId.find(imported.id); found != firstPositionOfId.end()) {
      Bookmark& stored = bookmarks_[found->second];
      if (auto count = recordsWithUrl.find(stored.url); --count->second == 0) {
        recordsWithUrl.erase(count);
      }
      ++recordsWithUrl[imported.url];
      stored = std::move(imported);
      continue;
    }
    if (recordsWithUrl.contains(imported.url)) {
      continue;
    }
    ++recordsWithUrl[imported.url];
    firstPositionOfId.try_emplace(imported.id, bookmarks_.size());
    bookmarks_.push_back(std::move(imported));
  }
  save();
  return std::nullopt;
}

std::vector<Bookmark> BookmarkManager::makeDefaultBookmarks() {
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

void BookmarkManager::createDefaultBookmarks() {
  bookmarks_ = makeDefaultBookmarks();
  save();
}

}  // namespace wrenlight
