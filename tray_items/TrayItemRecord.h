#pragma once

#include <functional>
#include <string>

#include "model/Bookmark.h"
#include "model/BookmarkStore.h"

namespace wrenlight {

// What the tray items' pieces share: an item stands for the last record flagged for the menu
// bar with its bookmark's id, looked up afresh each time, because the store may have changed
// since the item, its menu or its download was made.

// The record the item of `id` stands for, as stored now; none once no record is flagged.
inline const Bookmark* trayItemRecord(const BookmarkStore& bookmarks, const std::string& id) {
  const std::optional<std::size_t> position = bookmarks.menuBarPositionOf(id);
  return position ? &bookmarks.bookmarks()[*position] : nullptr;
}

// Applies `change` to that record and stores it; nothing when the record has gone. The one
// change goes into the record as it is now, so that nothing stored since is undone.
inline void saveTrayItemChange(BookmarkStore& bookmarks, const std::string& id,
                               const std::function<void(Bookmark&)>& change) {
  const std::optional<std::size_t> position = bookmarks.menuBarPositionOf(id);
  if (!position) {
    return;
  }
  Bookmark changed = bookmarks.bookmarks()[*position];
  change(changed);
  // A failed save is kept in memory and told by the bookmarks file's keeper.
  static_cast<void>(bookmarks.replaceBookmark(*position, std::move(changed)));
}

}  // namespace wrenlight
