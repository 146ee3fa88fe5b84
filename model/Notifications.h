#pragma once

#include <string>
#include <string_view>

#include "model/BookmarkChange.h"
#include "model/NotificationCenter.h"

namespace wrenlight {

// Posted by the bookmark store after every change to its list, with what changed and whether
// it was saved.
inline constexpr Notification<BookmarkChange> kBookmarksDidChange{"BookmarksDidChange"};
// Posted by the status bar controller when the unread count of a bookmark's page has changed,
// with the bookmark's id; the count itself is asked of it.
inline constexpr Notification<std::string> kUnreadCountDidChange{"UnreadCountDidChange"};
// Posted after the home page preference has changed.
inline constexpr std::string_view kSettingsDidChange = "SettingsDidChange";

// The one preference: the address the general browser opens with, as the user typed it.
inline constexpr std::string_view kHomePageURLKey = "HomePageURL";

}  // namespace wrenlight
