#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "model/Bookmark.h"
#include "model/BookmarkStore.h"
#include "platform/Platform.h"

namespace wrenlight {

// The bookmark the editor opens with, and where the list saw it in the store.
struct EditedBookmark {
  Bookmark bookmark;
  std::size_t storedPosition = 0;
};

// The one modal dialog that adds a bookmark (without one given) or edits one: title,
// address, icon text, icon image address, icon size, browser agent (a preset or a text of
// the user's) and "Open in System Default Browser". It returns once the dialog has closed.
// After a save it stores the record, and the store tells the rest of the program; "Cancel", or
// an empty address, changes nothing.
//
// An edit replaces exactly the dialog's seven fields of the record as the store holds it when
// the dialog closes, so that nothing saved meanwhile (a window size) is lost; a record gone by
// then is not stored again.
void showBookmarkDialog(platform::Platform& platform, BookmarkStore& store,
                        const std::optional<EditedBookmark>& bookmark);

}  // namespace wrenlight
