#pragma once

#include <string_view>

#include "model/BookmarkChange.h"
#include "model/NotificationCenter.h"

namespace wrenlight {

// Posted by the bookmark store after every change to its list, with what changed and whether
// it was saved.
inline constexpr Notification<BookmarkChange> kBookmarksDidChange{"BookmarksDidChange"};
// Posted after the home page preference has changed.
inline constexpr std::string_view kSettingsDidChange = "SettingsDidChange";

// The one preference: the address the general browser opens with, as the user typed it.
inline constexpr std::string_view kHomePageURLKey = "HomePageURL";

}  // namespace wrenlight
