#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/Bookmark.h"
#include "model/Presets.h"
#include "platform/Platform.h"

namespace wrenlight {

// What the user entered in the bookmark editor, by its saving rules: every text trimmed, an
// icon field left empty absent, an empty title taking the address. The address is as typed:
// no scheme is added and nothing is checked.
struct BookmarkEdit {
  std::string title;
  std::string url;
  std::optional<std::string> iconURL;
  std::optional<std::string> sfSymbolName;
  std::optional<std::string> userAgent;
  double menubarIconSize = kAssumedIconSize;
  bool openInSystemBrowser = false;

  // Writes the editor's seven fields into `bookmark`; every other member (the flags, the
  // window's size, the custom emoji) stays as it is, so that an edit applied to the record as
  // stored keeps whatever was saved while the dialog was open.
  void applyTo(Bookmark& bookmark) const;
};

// The one modal dialog that adds a bookmark (without one given) or edits one: title,
// address, icon text, icon image address, icon size, browser agent (a preset or a text of
// the user's) and "Open in System Default Browser". It returns at once; once the dialog has
// closed, `completion` gets what was entered after "Add" or "Save", and none after "Cancel"
// or with an empty address. The editor stores nothing itself: whoever opened it stores the
// edit in the store, which tells the rest of the program.
void showBookmarkDialog(platform::Platform& platform, const Bookmark* bookmark,
                        std::function<void(std::optional<BookmarkEdit> edit)> completion);

}  // namespace wrenlight
