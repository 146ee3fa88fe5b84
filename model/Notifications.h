#pragma once

#include <string_view>

namespace wrenlight {

// Posted after a change to the stored bookmarks has been saved.
inline constexpr std::string_view kBookmarksDidChange = "BookmarksDidChange";
// Posted after the home page preference has changed.
inline constexpr std::string_view kSettingsDidChange = "SettingsDidChange";

// The one preference: the address the general browser opens with, as the user typed it.
inline constexpr std::string_view kHomePageURLKey = "HomePageURL";

}  // namespace wrenlight
